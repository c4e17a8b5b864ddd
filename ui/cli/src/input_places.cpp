#include "input_places.h"

namespace glyphmill::cli {

void InputPlaces::Start(const std::string& label) {
  inputs_.push_back({label, fed_});
  counter_ = PlaceCounter();
  before_.clear();
  last_.clear();
  last_offset_ = fed_;
}

void InputPlaces::Feed(std::string_view chunk) {
  counter_.Advance(before_);
  before_ = std::move(last_);
  last_.assign(chunk);
  last_offset_ = fed_;
  fed_ += chunk.size();
}

std::string InputPlaces::Describe(std::uint64_t offset) const {
  std::string label = "the input";
  for (auto input = inputs_.rbegin(); input != inputs_.rend(); ++input) {
    if (input->offset <= offset) {
      label = input->label == "-" ? "standard input" : input->label;
      break;
    }
  }
  TextPlace place = counter_.Place();
  const std::uint64_t before_offset = last_offset_ - before_.size();
  if (offset >= last_offset_) {
    PlaceCounter counter = counter_;
    counter.Advance(before_);
    place = counter.PlaceIn(last_, static_cast<std::size_t>(offset - last_offset_));
  } else if (offset >= before_offset) {
    place = counter_.PlaceIn(before_, static_cast<std::size_t>(offset - before_offset));
  }
  return label + ": " + DescribePlace(place);
}

}  // namespace glyphmill::cli
