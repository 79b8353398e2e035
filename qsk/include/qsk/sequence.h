// QSKSequence<T>: the framework's reference-counted, copy-on-write array.
//
// Copies share one storage block; a writer detaches (copies the elements into
// a block of its own) only while the block has more than one holder. Appends
// to an unshared sequence are amortised constant time.
//
// Thread safety: one sequence object is used by one thread at a time; copies
// held by different threads may be read and written independently (the
// block's reference count is atomic).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "qsk/export.h"

namespace QSK::Sequence {

// Allocates a storage block of `bytes` bytes, aligned for any element type.
// Throws std::bad_alloc when memory cannot be obtained.
QSK_KERNEL_API void* allocSeqData_22_9(std::size_t bytes);
// Frees a block from allocSeqData_22_9; null is ignored.
QSK_KERNEL_API void freeSeqData_22_9(void* block) noexcept;

}  // namespace QSK::Sequence

template <typename T>
class QSKSequence {
 public:
  QSKSequence() noexcept = default;
  // Shares the other sequence's block (adds a reference).
  QSKSequence(const QSKSequence& other) noexcept : block_(other.block_) {
    if (block_ != nullptr) block_->refs.fetch_add(1, std::memory_order_relaxed);
  }
  QSKSequence(QSKSequence&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  QSKSequence& operator=(QSKSequence other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  // Releases this holder's reference; the last holder destroys the elements.
  ~QSKSequence() { releaseBlock(block_); }

  std::size_t length() const { return block_ == nullptr ? 0 : block_->length; }
  bool empty() const { return length() == 0; }
  // True while another sequence shares this one's block.
  bool isShared() const {
    return block_ != nullptr && block_->refs.load(std::memory_order_acquire) > 1;
  }

  // REQUIRES: index < length().
  const T& operator[](std::size_t index) const { return elements()[index]; }
  // Detaches first. REQUIRES: index < length().
  T& mutableAt(std::size_t index) {
    detach(length());
    return elements()[index];
  }

  const T* begin() const { return block_ == nullptr ? nullptr : elements(); }
  const T* end() const { return begin() + length(); }

  // Appends one element (detaches first when shared).
  void append(const T& value) { emplaceBack(value); }
  void append(T&& value) { emplaceBack(std::move(value)); }

  template <typename... Args>
  T& emplaceBack(Args&&... args) {
    const std::size_t n = length();
    if (block_ == nullptr || isShared() || n == block_->capacity) {
      // Build the new element in the new block before the old elements move,
      // so that appending one of this sequence's own elements stays valid.
      Block* grown = allocate(grownCapacity(n + 1));
      try {
        constructAt(elementsOf(grown) + n, std::forward<Args>(args)...);
      } catch (...) {
        QSK::Sequence::freeSeqData_22_9(grown);
        throw;
      }
      try {
        transferInto(grown, n);
      } catch (...) {
        elementsOf(grown)[n].~T();
        QSK::Sequence::freeSeqData_22_9(grown);
        throw;
      }
      grown->length = n + 1;
      releaseBlock(std::exchange(block_, grown));
    } else {
      constructAt(elements() + n, std::forward<Args>(args)...);
      block_->length = n + 1;
    }
    return elements()[n];
  }

  // Sets the length: new elements are value-initialised, surplus ones
  // destroyed. Detaches first.
  void setLength(std::size_t newLength) {
    const std::size_t n = length();
    // A shared block gives only the elements that stay.
    detach(std::max(newLength, n), std::min(newLength, n));
    if (block_ == nullptr) return;
    T* data = elements();
    for (std::size_t i = newLength; i < block_->length; ++i) data[i].~T();
    if (newLength < block_->length) block_->length = newLength;
    // One at a time, so that a throwing constructor leaves a valid length.
    for (std::size_t i = block_->length; i < newLength; ++i) {
      ::new (static_cast<void*>(data + i)) T();
      block_->length = i + 1;
    }
  }

  // Makes room for `capacity` elements without changing the length.
  void reserve(std::size_t capacity) {
    if (capacity > (block_ == nullptr ? 0 : block_->capacity) || isShared()) {
      detach(std::max(capacity, length()));
    }
  }

  // Leaves the sequence empty: a shared block is let go of (the other holders
  // keep it); an unshared one has its elements destroyed and is freed.
  void reset() noexcept { releaseBlock(std::exchange(block_, nullptr)); }

 private:
  struct Block {
    std::atomic<std::int32_t> refs;
    std::size_t length;
    std::size_t capacity;
  };
  // Elements start at the first suitably aligned offset behind the header.
  static constexpr std::size_t kHeader = (sizeof(Block) + alignof(T) - 1) / alignof(T) * alignof(T);
  static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned element type");

  // An aggregate (a record type) is built from its fields in braces, for the
  // compilers without parenthesised aggregate initialisation (clang < 16).
  template <typename... Args>
  static void constructAt(T* where, Args&&... args) {
    if constexpr (std::is_constructible_v<T, Args&&...>) {
      ::new (static_cast<void*>(where)) T(std::forward<Args>(args)...);
    } else {
      ::new (static_cast<void*>(where)) T{std::forward<Args>(args)...};
    }
  }

  static T* elementsOf(Block* block) {
    return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(block) + kHeader));
  }
  T* elements() const { return elementsOf(block_); }

  std::size_t grownCapacity(std::size_t needed) const {
    const std::size_t current = block_ == nullptr ? 0 : block_->capacity;
    return std::max<std::size_t>({needed, current * 2, 4});
  }

  static Block* allocate(std::size_t capacity) {
    if (capacity > (SIZE_MAX - kHeader) / sizeof(T)) throw std::bad_alloc();
    void* raw = QSK::Sequence::allocSeqData_22_9(kHeader + capacity * sizeof(T));
    return ::new (raw) Block{{1}, 0, capacity};
  }

  // Moves (unshared) or copies (shared) the first `count` elements of the
  // current block into `target`. On an exception the elements built so far
  // are destroyed again; `target` itself stays allocated.
  void transferInto(Block* target, std::size_t count) {
    if (block_ == nullptr || count == 0) return;
    T* from = elements();
    T* to = elementsOf(target);
    std::size_t done = 0;
    try {
      if (isShared()) {
        for (; done < count; ++done) ::new (static_cast<void*>(to + done)) T(from[done]);
      } else {
        for (; done < count; ++done)
          ::new (static_cast<void*>(to + done)) T(std::move_if_noexcept(from[done]));
      }
    } catch (...) {
      for (std::size_t i = 0; i < done; ++i) to[i].~T();
      throw;
    }
  }

  // Gives this sequence a block of its own with room for `capacity` elements.
  // A new block receives the first `keep` elements (all by default); a block
  // that is already the sequence's own and large enough stays as it is.
  void detach(std::size_t capacity, std::size_t keep = SIZE_MAX) {
    if (block_ != nullptr && !isShared() && capacity <= block_->capacity) return;
    if (block_ == nullptr && capacity == 0) return;
    const std::size_t n = std::min(keep, length());
    Block* own = allocate(std::max(capacity, n));
    try {
      transferInto(own, n);
    } catch (...) {
      QSK::Sequence::freeSeqData_22_9(own);
      throw;
    }
    own->length = n;
    releaseBlock(std::exchange(block_, own));
  }

  static void releaseBlock(Block* block) noexcept {
    if (block == nullptr || block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    T* data = elementsOf(block);
    for (std::size_t i = 0; i < block->length; ++i) data[i].~T();
    block->~Block();
    QSK::Sequence::freeSeqData_22_9(block);
  }

  Block* block_ = nullptr;
};
