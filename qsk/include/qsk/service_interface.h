// The root protocol every framework interface pointer answers.
#pragma once

#include <cstdint>
#include <string>

#include "qsk/export.h"
#include "qsk/uuid.h"

// An object whose last reference went away. releaseReference hands it to the
// caller instead of destroying itself, so that the object is never destroyed
// while one of its own operations still runs; the caller then calls dispose().
class QSKIDisposable {
 public:
  virtual void dispose() = 0;

 protected:
  ~QSKIDisposable() = default;
};

// Slots 0 to 4 shared by every interface view of a framework object.
class QSKIServiceInterface {
 public:
  // Slot 0: adds a reference.
  virtual void addReference() = 0;
  // Slot 1: drops a reference. When it was the last one, *dispose is set to
  // the object, which the caller must dispose of (see qskRelease).
  virtual void releaseReference(QSKIDisposable** dispose) = 0;
  // Slot 2: stores the view for `id` in *out and returns 0, without adding a
  // reference; any other status means the interface is not provided.
  virtual std::int32_t getInterface(const QSKUUID& id, void** out) = 0;
  // Slot 3: the implementation name, "<service>:<class>".
  virtual std::string getImplementationName() = 0;
  // Slot 4: an identifier of the object, unique in the process.
  virtual std::int64_t getInstanceID() = 0;

 protected:
  ~QSKIServiceInterface() = default;
};

// Drops one reference of `object` (may be null) and disposes of the object
// when that was the last reference.
QSK_KERNEL_API void qskRelease(QSKIServiceInterface* object);
