#include "ordered_jobs.h"

#include <algorithm>
#include <thread>
#include <utility>

namespace glyphmill::cli {

bool ItemOutput::Running() const { return !jobs_.stopped_.load(std::memory_order_relaxed); }

void ItemOutput::Add(bool error, std::string_view bytes) {
  if (!held_.empty() && held_.back().error == error) {
    held_.back().bytes.append(bytes);
  } else {
    held_.push_back({error, std::string(bytes)});
  }
  held_bytes_ += bytes.size();
  if (held_bytes_ >= OrderedJobs::kHeldBytes) jobs_.Spill(*this);
}

OrderedJobs::OrderedJobs(std::size_t threads, const OrderedWrite& write)
    : threads_(threads),
      window_(kWindow + 64 * threads),
      write_(write),
      items_(threads > 1 ? window_ : 0),
      finished_(window_) {}

bool OrderedJobs::RoomLocked() const {
  return drawn_ + kBatch <= head_ + window_ && finished_bytes_ <= kFinishedBytes;
}

bool OrderedJobs::WriteLocked(std::vector<ItemOutput::Piece>& pieces) {
  for (const ItemOutput::Piece& piece : pieces) {
    if (stopped_) break;
    if (!write_(piece.error, piece.bytes)) stopped_ = true;
  }
  pieces.clear();
  if (stopped_) {
    turn_.notify_all();
    ready_.notify_all();
  }
  return !stopped_;
}

void OrderedJobs::Spill(ItemOutput& out) {
  std::unique_lock lock(mutex_);
  ++turn_waiters_;
  ++spillers_;
  turn_.wait(lock, [&] { return head_ == out.index_ || stopped_; });
  --spillers_;
  --turn_waiters_;
  WriteLocked(out.held_);
  out.held_bytes_ = 0;
}

void OrderedJobs::Finish(ItemOutput& out) {
  const std::lock_guard lock(mutex_);
  if (out.index_ != head_) {
    Finished& slot = finished_[out.index_ % window_];
    finished_bytes_ += out.held_bytes_;
    slot.pieces.swap(out.held_);
    slot.bytes = out.held_bytes_;
    slot.done = true;
    return;
  }
  WriteLocked(out.held_);
  ++head_;
  for (Finished* slot = &finished_[head_ % window_]; slot->done;
       slot = &finished_[head_ % window_]) {
    WriteLocked(slot->pieces);
    finished_bytes_ -= slot->bytes;
    slot->done = false;
    ++head_;
  }
  // The drawer waits for a batch's room, not for each item's.
  if (turn_waiters_ > 0 && (spillers_ > 0 || RoomLocked())) {
    turn_.notify_all();
  }
}

void OrderedJobs::Draw(const std::function<bool(WalkItem& item)>& draw) {
  bool more = true;
  while (more) {
    std::size_t room = 0;
    std::size_t from = 0;  // drawn_, which only this thread changes
    {
      std::unique_lock lock(mutex_);
      ++turn_waiters_;
      turn_.wait(lock, [&] { return stopped_ || RoomLocked(); });
      --turn_waiters_;
      if (stopped_) break;
      room = std::min(kBatch, head_ + window_ - drawn_);
      from = drawn_;
    }
    // The slots from `from` on held items before head_: written out, no
    // worker reads them any more.
    std::size_t count = 0;
    while (count < room && more) {
      more = draw(items_[(from + count) % window_]);
      if (more) ++count;
    }
    const std::lock_guard lock(mutex_);
    drawn_ += count;
    // One worker is woken, and wakes the next if it leaves items waiting:
    // the walk does not pay for every wake-up.
    if (idle_workers_ > 0 && count > 0) ready_.notify_one();
  }
  const std::lock_guard lock(mutex_);
  exhausted_ = true;
  ready_.notify_all();
}

void OrderedJobs::Worker(const Work& work, std::size_t worker) {
  // A worker takes its share of what waits, kTakeLeast to kTake items in a
  // row: fewer would have the workers queue for the lock and wake one
  // another for each couple of files.
  constexpr std::size_t kTakeLeast = 4;
  constexpr std::size_t kTake = 16;
  for (;;) {
    std::size_t first = 0;
    std::size_t share = 0;
    {
      std::unique_lock lock(mutex_);
      ++idle_workers_;
      ready_.wait(lock, [&] { return stopped_ || taken_ < drawn_ || exhausted_; });
      --idle_workers_;
      if (stopped_ || taken_ == drawn_) return;
      const std::size_t waiting = drawn_ - taken_;
      first = taken_;
      share = std::min(waiting, std::clamp<std::size_t>(waiting / threads_, kTakeLeast, kTake));
      taken_ += share;
      if (taken_ < drawn_ && idle_workers_ > 0) ready_.notify_one();
    }
    for (std::size_t k = first; k < first + share; ++k) {
      ItemOutput out(*this, k);
      work(items_[k % window_], out, worker);
      Finish(out);
    }
  }
}

void OrderedJobs::Inline(const std::function<bool(WalkItem& item)>& draw, const Work& work) {
  // Each item is the oldest unfinished one when its work runs, so its output
  // goes straight through (Spill and Finish never wait).
  WalkItem item;
  while (!stopped_ && draw(item)) {
    ItemOutput out(*this, drawn_++);
    work(item, out, 0);
    Finish(out);
  }
}

bool OrderedJobs::Run(std::size_t threads, const std::function<bool(WalkItem& item)>& draw,
                      const Work& work, const OrderedWrite& write) {
  OrderedJobs jobs(threads, write);
  if (threads <= 1) {
    jobs.Inline(draw, work);
    return !jobs.stopped_;
  }
  {
    std::jthread drawer([&] { jobs.Draw(draw); });
    std::vector<std::jthread> pool;
    for (std::size_t t = 1; t < threads; ++t) {
      pool.emplace_back([&jobs, &work, t] { jobs.Worker(work, t); });
    }
    jobs.Worker(work, 0);
  }  // joins
  return !jobs.stopped_;
}

}  // namespace glyphmill::cli
