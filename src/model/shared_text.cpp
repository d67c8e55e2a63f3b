#include "model/shared_text.h"

#include <array>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <unordered_map>

namespace ws {
namespace {

// Longer texts are names and notes that seldom repeat; a pool of this many holds every kind,
// side, speed and port name a network has, and stays under a few megabytes.
constexpr size_t kMaxPooledLength = 64;
constexpr size_t kMaxPooled = size_t{1} << 16;

class Pool {
 public:
  // The pooled copy of the text, or none when the pool takes no more.
  const std::string* Find(std::string_view text) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = index_.find(text);
    if (found != index_.end()) return found->second;
    if (texts_.size() >= kMaxPooled) return nullptr;
    const std::string& kept = texts_.emplace_back(text);
    index_.emplace(std::string_view(kept), &kept);
    return &kept;
  }

 private:
  std::mutex mutex_;
  std::deque<std::string> texts_;  // never moves what it holds
  std::unordered_map<std::string_view, const std::string*> index_;
};

Pool& pool() {
  static Pool* made = new Pool();  // kept to the end: values may outlive static destruction
  return *made;
}

// The texts a thread met last, by hash, so that a load of repeated values seldom takes the lock.
const std::string* pooled(std::string_view text) {
  const size_t hash = std::hash<std::string_view>()(text);
  thread_local std::array<const std::string*, 256> recent{};
  const std::string*& slot = recent[hash % recent.size()];
  if (slot && *slot == text) return slot;
  const std::string* kept = pool().Find(text);
  if (kept) slot = kept;
  return kept;
}

}  // namespace

SharedText::SharedText(std::string_view text) {
  if (text.empty()) return;
  const std::string* kept = text.size() <= kMaxPooledLength ? pooled(text) : nullptr;
  bits_ = kept ? reinterpret_cast<uintptr_t>(kept)
               : reinterpret_cast<uintptr_t>(new std::string(text)) | kOwned;
}

SharedText::SharedText(const SharedText& other) : bits_(other.bits_) {
  if (bits_ & kOwned) bits_ = reinterpret_cast<uintptr_t>(new std::string(*other.text())) | kOwned;
}

SharedText& SharedText::operator=(const SharedText& other) {
  if (this != &other) *this = SharedText(other);
  return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept {
  if (this != &other) {
    release();
    bits_ = other.bits_;
    other.bits_ = 0;
  }
  return *this;
}

void SharedText::release() {
  if (bits_ & kOwned) delete text();
  bits_ = 0;
}

const std::string& SharedText::empty_() {
  static const std::string none;
  return none;
}

std::ostream& operator<<(std::ostream& out, const SharedText& t) { return out << t.str(); }

}  // namespace ws
