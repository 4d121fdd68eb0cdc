#pragma once
// Where the machine sends the faults it refuses (an access outside memory, a service misused).
// The program installs its error report as the sink; until then faults are only counted.
#include <cstdint>

#include "pc/error_sink.h"

namespace voxar::pc {

class Faults {
  public:
    void set_sink(ErrorSink sink) { sink_ = std::move(sink); }
    void report(MachineError error) { report(static_cast<uint16_t>(error)); }
    void report(uint16_t error_number) {
        ++count_;
        last_ = error_number;
        if (sink_) sink_(error_number);
    }
    bool has_sink() const { return static_cast<bool>(sink_); }
    uint64_t count() const { return count_; }
    uint16_t last() const { return last_; }

  private:
    ErrorSink sink_;
    uint64_t count_ = 0;
    uint16_t last_ = 0;
};

}  // namespace voxar::pc
