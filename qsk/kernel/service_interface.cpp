#include "qsk/service_interface.h"

void qskRelease(QSKIServiceInterface* object) {
  if (object == nullptr) return;
  QSKIDisposable* disposable = nullptr;
  object->releaseReference(&disposable);
  // Disposal happens here, after releaseReference has returned, so that no
  // operation of the object is still running when it goes.
  if (disposable != nullptr) disposable->dispose();
}
