#include "qsk/sequence.h"

namespace QSK::Sequence {

// The global operator new already aligns for std::max_align_t, which is all
// that QSKSequence admits as element alignment.
void* allocSeqData_22_9(std::size_t bytes) { return ::operator new(bytes); }

void freeSeqData_22_9(void* block) noexcept { ::operator delete(block); }

}  // namespace QSK::Sequence
