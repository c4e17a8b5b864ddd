#pragma once
// Work on many threads whose output comes out as if one thread had done the
// items one after another: item by item in the order they were drawn, each
// item's output together. Memory stays bounded: the drawer runs at most
// kWindow items and kFinishedBytes of finished output ahead of the oldest
// unfinished item, and an item that is not the oldest holds back at most
// kHeldBytes before it waits for its turn.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tree_walk.h"

namespace glyphmill::cli {

// Where the output goes, in order: `error` says which stream. False stops
// the run (no more items are drawn; those under way finish unwritten).
using OrderedWrite = std::function<bool(bool error, std::string_view bytes)>;

class OrderedJobs;

// One item's output, written through or held until the item's turn.
class ItemOutput {
 public:
  void Write(std::string_view bytes) { Add(false, bytes); }
  void Complain(std::string_view line) { Add(true, line); }
  // False once the run stopped: the item may give up.
  bool Running() const;

 private:
  friend class OrderedJobs;
  ItemOutput(OrderedJobs& jobs, std::size_t index) : jobs_(jobs), index_(index) {}
  void Add(bool error, std::string_view bytes);

  OrderedJobs& jobs_;
  std::size_t index_;
  struct Piece {
    bool error;
    std::string bytes;
  };
  std::vector<Piece> held_;
  std::size_t held_bytes_ = 0;
};

class OrderedJobs {
 public:
  static constexpr std::size_t kHeldBytes = std::size_t{256} * 1024;
  // Items handed from the drawer to the workers at once: one lock and one
  // wake-up for many (with a fast walk and fifteen workers, 32 had the
  // drawer wait for the lock as long as it walked).
  static constexpr std::size_t kBatch = 128;
  // How far the drawer runs ahead of the oldest unfinished item: in items
  // (most files of a tree print nothing, and one slow file must not stop
  // the others), and in bytes that finished items hold.
  static constexpr std::size_t kWindow = 8192;
  static constexpr std::size_t kFinishedBytes = std::size_t{32} << 20;

  // work(item, out, worker) runs on `threads` threads (at least 1), each
  // with its own `worker` number below `threads`.
  using Work = std::function<void(const WalkItem& item, ItemOutput& out, std::size_t worker)>;

  // draw(item) fills the next item and returns true, or returns false when
  // there is none; the item it fills was drawn before (its strings may be
  // overwritten in place). One thread of its own calls it, ahead of the
  // work, so it may walk a tree; with one thread there is no other, and the
  // calling thread draws each item and works on it in turn, as a loop
  // would. Returns false when a write failed.
  static bool Run(std::size_t threads, const std::function<bool(WalkItem& item)>& draw,
                  const Work& work, const OrderedWrite& write);

 private:
  friend class ItemOutput;
  OrderedJobs(std::size_t threads, const OrderedWrite& write);
  void Draw(const std::function<bool(WalkItem& item)>& draw);
  void Worker(const Work& work, std::size_t worker);
  // The one thread's run: draw, work, write, item after item.
  void Inline(const std::function<bool(WalkItem& item)>& draw, const Work& work);
  // Writes `pieces` (the lock held); false, and the run stops, on failure.
  bool WriteLocked(std::vector<ItemOutput::Piece>& pieces);
  // An item's held output once it may not grow further: waits for its turn.
  void Spill(ItemOutput& out);
  void Finish(ItemOutput& out);
  // Whether the drawer may hand out another batch (the lock held).
  bool RoomLocked() const;

  const std::size_t threads_;
  const std::size_t window_;
  const OrderedWrite& write_;
  std::mutex mutex_;
  std::condition_variable turn_;   // head_ moved, or the run stopped
  std::condition_variable ready_;  // an item was drawn, or there are no more
  // Item k in slot k % window_, as finished_ below: the drawer writes the
  // slots of a batch without the lock (no item of theirs is under way) and
  // the workers read their items there, so that an item's strings keep
  // their room for the item drawn into the slot next.
  std::vector<WalkItem> items_;
  std::size_t drawn_ = 0;         // items drawn
  std::size_t taken_ = 0;         // items taken by the workers; taken_ .. drawn_ - 1 wait
  std::size_t head_ = 0;          // the oldest item not yet written out
  std::size_t idle_workers_ = 0;  // waiting on ready_
  std::size_t turn_waiters_ = 0;  // waiting on turn_
  std::size_t spillers_ = 0;      // of them, items waiting for their turn
  bool exhausted_ = false;
  std::atomic<bool> stopped_ = false;  // set under the lock; read without it by Running
  // Items after head_ that finished, waiting for their turn: item k in slot
  // k % window_ (no more than window_ items are drawn past head_), so that
  // finishing takes no allocation under the lock.
  struct Finished {
    std::vector<ItemOutput::Piece> pieces;
    std::size_t bytes = 0;
    bool done = false;
  };
  std::vector<Finished> finished_;
  std::size_t finished_bytes_ = 0;  // what they hold
};

}  // namespace glyphmill::cli
