// SharedRef<T>: a pointer field of a record that shares the ownership of the
// object it points to, for objects that many copies of a record point to (the
// stream objects of a device record: the list's record, a pane's copy, a
// record scheme's copy). The object is freed once the last SharedRef to it
// goes, and not before, whichever copy that is.
//
// An object takes part only once it was handed over with SharedRef::Adopt
// (its maker does that); a SharedRef to any other object is a plain pointer
// that owns nothing and never touches the object (tests point records at
// objects of their own, or at stand-ins that are never used). Copies of a
// SharedRef are cheap (one atomic count) and may be made and dropped on any
// thread; setting one from a plain pointer looks the object up.
//
// The free function of a managed object runs on the thread that dropped the
// last reference, possibly while that thread holds a lock: it must not wait
// for anything (the stream objects' hands the deletion to the UI thread).
//
// The field reads like the plain pointer it replaces (it converts to T*, has
// ->, tests true when set), but `delete` of it does not compile: a record
// never deletes what it points to.
#pragma once

#include <cstddef>
#include <utility>

namespace sharedref {

struct Count;

// Makes `object` managed and gives the first reference: from now on
// SharedRefs to it count, and when the last one goes, free(object) is called.
// Null for a null object or one that is managed already.
Count* Manage(void* object, void (*free)(void*));

// A counted reference to `object` when it is managed and still referenced,
// else null (a plain pointer).
Count* Acquire(const void* object);
void AddRef(Count* count);
void Release(Count* count);

// The number of SharedRefs to a managed object; 0 for any other pointer.
long UseCount(const void* object);
// The number of managed objects not yet freed.
long ManagedCount();

}  // namespace sharedref

template <class T>
class SharedRef {
  struct NotAnObject;

 public:
  SharedRef() noexcept = default;
  SharedRef(std::nullptr_t) noexcept {}  // NOLINT: a record's field is set to null like a pointer
  explicit SharedRef(T* object) : object_(object), count_(sharedref::Acquire(object)) {}

  // Hands a new object over to its references: the first one (an object
  // handed over before gets one more).
  static SharedRef Adopt(T* object, void (*free)(void*)) {
    SharedRef ref;
    ref.count_ = sharedref::Manage(object, free);
    if (ref.count_ == nullptr) return SharedRef(object);
    ref.object_ = object;
    return ref;
  }
  SharedRef(const SharedRef& other) noexcept : object_(other.object_), count_(other.count_) {
    if (count_ != nullptr) sharedref::AddRef(count_);
  }
  SharedRef(SharedRef&& other) noexcept : object_(other.object_), count_(other.count_) {
    other.object_ = nullptr;
    other.count_ = nullptr;
  }
  ~SharedRef() {
    if (count_ != nullptr) sharedref::Release(count_);
  }

  SharedRef& operator=(const SharedRef& other) noexcept {
    SharedRef(other).swap(*this);
    return *this;
  }
  SharedRef& operator=(SharedRef&& other) noexcept {
    SharedRef(std::move(other)).swap(*this);
    return *this;
  }
  SharedRef& operator=(T* object) {
    SharedRef(object).swap(*this);
    return *this;
  }
  SharedRef& operator=(std::nullptr_t) noexcept {
    SharedRef().swap(*this);
    return *this;
  }

  void swap(SharedRef& other) noexcept {
    std::swap(object_, other.object_);
    std::swap(count_, other.count_);
  }

  T* get() const noexcept { return object_; }
  operator T*() const noexcept { return object_; }  // NOLINT: reads like the pointer it replaces
  T* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }
  // A second conversion to an object pointer makes `delete ref` ill-formed.
  operator const volatile NotAnObject*() const = delete;

  friend bool operator==(const SharedRef& a, const SharedRef& b) noexcept { return a.object_ == b.object_; }
  friend bool operator==(const SharedRef& a, std::nullptr_t) noexcept { return a.object_ == nullptr; }

 private:
  T* object_ = nullptr;
  sharedref::Count* count_ = nullptr;
};
