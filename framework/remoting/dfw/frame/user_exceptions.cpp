#include "framework/remoting/dfw/frame/user_exceptions.h"

namespace QSK::Framework::Remoting {

namespace {

// Registers the creator of T for as long as the component is loaded.
template <typename T>
class CreatorRegistration {
 public:
  CreatorRegistration() { QSKException_22::registerCreator(T::kTypeName, &T::create); }
  ~CreatorRegistration() { QSKException_22::unregisterCreator(T::kTypeName, &T::create); }
  CreatorRegistration(const CreatorRegistration&) = delete;
  CreatorRegistration& operator=(const CreatorRegistration&) = delete;
};

// Defined in one unit, so they are withdrawn in the reverse order at unload.
const CreatorRegistration<QSK::Util::SystemUtils::FileNoAccessException> fileNoAccess;
const CreatorRegistration<QSK::Util::SystemUtils::IncompatiblePathsException> incompatiblePaths;
const CreatorRegistration<QSK::Framework::Reflection::TypeCodeException> typeCode;

}  // namespace

}  // namespace QSK::Framework::Remoting
