#pragma once
// A single-producer single-consumer ring of samples: the emulation thread writes, the audio
// device's callback reads. Neither side locks or allocates; each owns one index and publishes it
// with release order, so the other sees the samples before the index that covers them.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace voxar::host::sdl {

class SpscRing {
  public:
    // `capacity` is rounded up to a power of two.
    explicit SpscRing(size_t capacity) : buffer_(RoundUp(capacity)), mask_(buffer_.size() - 1) {}

    // Producer: copies as many samples as fit; returns how many.
    size_t write(const float* samples, size_t count) {
        uint64_t head = head_.load(std::memory_order_relaxed);
        uint64_t tail = tail_.load(std::memory_order_acquire);
        size_t room = buffer_.size() - static_cast<size_t>(head - tail);
        if (count > room) count = room;
        for (size_t i = 0; i < count; ++i)
            buffer_[(head + i) & mask_] = samples[i];
        head_.store(head + count, std::memory_order_release);
        return count;
    }

    // Consumer: copies up to `count` samples; returns how many there were.
    size_t read(float* out, size_t count) {
        uint64_t tail = tail_.load(std::memory_order_relaxed);
        uint64_t head = head_.load(std::memory_order_acquire);
        size_t available = static_cast<size_t>(head - tail);
        if (count > available) count = available;
        for (size_t i = 0; i < count; ++i)
            out[i] = buffer_[(tail + i) & mask_];
        tail_.store(tail + count, std::memory_order_release);
        return count;
    }

    // Either side: samples written but not yet read.
    size_t size() const {
        return static_cast<size_t>(head_.load(std::memory_order_acquire) -
                                   tail_.load(std::memory_order_acquire));
    }
    size_t capacity() const { return buffer_.size(); }

  private:
    static size_t RoundUp(size_t n) {
        size_t p = 1;
        while (p < n)
            p <<= 1;
        return p;
    }
    std::vector<float> buffer_;
    size_t mask_;
    std::atomic<uint64_t> head_{0};  // total written
    std::atomic<uint64_t> tail_{0};  // total read
};

}  // namespace voxar::host::sdl
