// An array that grows by blocks of 1 << kBlockBits elements: what it holds
// never moves, growing never copies, and indexing is a shift and a mask.
// std::deque has the first two, but its blocks are 512 bytes whatever the
// element, and indexing divides by the elements a block holds: the
// configuration's entries in a deque cost ncc reads 3% more CPU time
// (configuration_content.h says where that was measured).
#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace QSK::Services::detail {

template <typename T, int kBlockBits>
class BlockArray {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  T& operator[](std::size_t index) { return blocks_[index >> kBlockBits][index & kMask]; }
  const T& operator[](std::size_t index) const {
    return blocks_[index >> kBlockBits][index & kMask];
  }

  // A value-initialized element at the end. Throws std::bad_alloc and then
  // leaves the array as it was.
  T& emplace_back() {
    if (size_ == blocks_.size() << kBlockBits) addBlock();
    T& added = (*this)[size_];
    added = T();
    ++size_;
    return added;
  }
  void push_back(const T& value) { emplace_back() = value; }
  // Grows to `count` elements, the new ones `value` (never shrinks).
  void resize(std::size_t count, const T& value = T()) {
    while (size_ < count) push_back(value);
  }
  // Empties the array and gives its memory back.
  void release() {
    std::vector<std::unique_ptr<T[]>>().swap(blocks_);
    size_ = 0;
  }

 private:
  static constexpr std::size_t kMask = (std::size_t{1} << kBlockBits) - 1;

  void addBlock() {
    auto block = std::make_unique_for_overwrite<T[]>(std::size_t{1} << kBlockBits);
    blocks_.push_back(std::move(block));
  }

  std::vector<std::unique_ptr<T[]>> blocks_;
  std::size_t size_ = 0;
};

}  // namespace QSK::Services::detail
