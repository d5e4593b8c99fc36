#include "vxpack/fault_words.hpp"
#include "vxpack/pack_streams.hpp"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "file/threads.hpp"
#include "package/adler32.hpp"
#include "package/facts.hpp"
#include "vxpack/compressor.hpp"
#include "vxpack/interrupt.hpp"
#include "vxpack/progress_bar.hpp"
#include "vxpack/tool_error.hpp"

namespace vx::tool {
namespace {

constexpr std::chrono::milliseconds kInterruptPoll{50};
constexpr std::uint64_t kBudgetPerJob = std::uint64_t{32} << 20;

[[noreturn]] void TooLarge() {
    throw InputError("cannot pack: " + Describe(FaultOf(FaultKind::DataTooLarge)).Text +
                     "; split the application or leave large optional files off the medium");
}

struct WholeStream {
    std::vector<std::uint8_t> Bytes;
    std::uint32_t Checksum = 0;
    std::uint64_t InputSize = 0;
};

WholeStream CompressWhole(Compressor& compressor, const PackInput& input, const BetweenReads& between) {
    const std::vector<std::uint8_t> in = ReadInputWhole(input, between);
    if (!DataSizeFits(in.size())) TooLarge();
    return WholeStream{compressor.Compress(in.data(), in.size()), Adler32Of(in.data(), in.size()), in.size()};
}

bool IsStreamed(const PackInput& input) { return input.Size > kStreamedAbove; }

// Workers compress the whole-buffer files ahead of the writer. They may run
// ahead by a few files whatever their size, so that one large file does not
// leave the other cores idle, and further while the files taken but not yet
// written stay within a budget of bytes: memory holds only the files in
// flight. The state is shared with the threads, which are left to end by
// themselves when a signal ends the run.
class Workers {
public:
    Workers(const std::vector<PackInput>& inputs, unsigned jobs, bool fast, const BetweenReads& between)
        : state_(std::make_shared<State>(inputs, std::size_t{jobs} * 2, kBudgetPerJob * jobs, between)) {
        for (unsigned i = 0; i < jobs; ++i) threads_.emplace_back([state = state_, fast] { state->Work(fast); });
    }
    ~Workers() {
        {
            const std::lock_guard lock(state_->mutex);
            state_->stop = true;
        }
        state_->changed.notify_all();
        for (Thread& thread : threads_) {
            if (InterruptRequested())
                thread.detach();  // a file of 64 MiB takes seconds to compress: do not wait for it
            else
                thread.join();
        }
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // The stream of input index, once a worker has made it; raises the
    // worker's failure or Interrupted.
    WholeStream Take(std::size_t index) {
        std::unique_lock lock(state_->mutex);
        for (;;) {
            if (state_->failure) std::rethrow_exception(state_->failure);
            if (const auto found = state_->ready.find(index); found != state_->ready.end()) {
                WholeStream stream = std::move(found->second);
                state_->ready.erase(found);
                state_->inFlight -= state_->inputs[index].Size;
                state_->changed.notify_all();
                return stream;
            }
            if (InterruptRequested()) throw Interrupted();
            // A signal does not wake the wait: look at the flag now and then.
            state_->changed.wait_for(lock, kInterruptPoll);
        }
    }
    // Input index is being written: the files ahead may move on.
    void Writing(std::size_t index) {
        {
            const std::lock_guard lock(state_->mutex);
            state_->writing = index;
        }
        state_->changed.notify_all();
    }

private:
    struct State {
        State(const std::vector<PackInput>& all, std::size_t ahead, std::uint64_t bytes, BetweenReads reading)
            : inputs(all), alwaysAhead(ahead), budget(bytes), between(std::move(reading)) {}
        std::vector<PackInput> inputs;  // a copy: the threads may outlive the caller's
        std::size_t alwaysAhead;
        std::uint64_t budget;
        BetweenReads between;
        std::uint64_t inFlight = 0;  // bytes of the files taken and not yet handed to the writer
        Mutex mutex;
        ConditionVariable changed;
        std::size_t next = 0;
        std::size_t writing = 0;
        std::map<std::size_t, WholeStream> ready;
        std::exception_ptr failure;
        bool stop = false;

        bool MayTakeNext() const {
            return next < writing + alwaysAhead || IsStreamed(inputs[next]) ||
                   inFlight + inputs[next].Size <= budget;
        }

        void Work(bool fast) {
            try {
                Compressor compressor(DefaultCodec(), fast);
                for (;;) {
                    std::size_t index;
                    {
                        std::unique_lock lock(mutex);
                        changed.wait(lock, [&] { return stop || failure || next >= inputs.size() || MayTakeNext(); });
                        if (stop || failure || next >= inputs.size()) return;
                        index = next++;
                        if (IsStreamed(inputs[index])) continue;  // the writer streams it itself
                        inFlight += inputs[index].Size;
                    }
                    if (InterruptRequested()) return;
                    WholeStream stream = CompressWhole(compressor, inputs[index], between);
                    {
                        const std::lock_guard lock(mutex);
                        ready.emplace(index, std::move(stream));
                    }
                    changed.notify_all();
                }
            } catch (...) {
                {
                    const std::lock_guard lock(mutex);
                    if (!failure) failure = std::current_exception();
                }
                changed.notify_all();
            }
        }
    };
    std::shared_ptr<State> state_;
    std::vector<Thread> threads_;
};

class Writer {
public:
    Writer(File& data, const PackOptions& options) : data_(data), options_(options) {}

    PackedStream WriteWhole(const WholeStream& stream) {
        Add(stream.Bytes.data(), stream.Bytes.size());
        Advance(stream.InputSize);
        return PackedStream{static_cast<std::int32_t>(stream.Bytes.size()), stream.Checksum, stream.InputSize};
    }

    PackedStream WriteStreamed(const PackInput& input) {
        std::uint64_t written = 0;
        std::uint64_t read = 0;
        StreamingDeflate deflater(options_.Fast, [&](const std::uint8_t* bytes, std::size_t size) {
            Add(bytes, size);
            written += size;
        });
        std::uint32_t checksum = 1;
        ReadInput(input, std::size_t{1} << 20, options_.Reading, [&](const std::uint8_t* bytes, std::size_t n) {
            checksum = Adler32Update(checksum, bytes, n);
            deflater.Feed(bytes, n);
            read += n;
            Advance(n);
        });
        deflater.Finish();
        return PackedStream{static_cast<std::int32_t>(written), checksum, read};
    }

private:
    void Add(const std::uint8_t* bytes, std::size_t size) {
        total_ += size;
        // The bootstrapper's gauge takes the data file's size as a signed 32-bit number.
        if (!DataSizeFits(total_)) TooLarge();
        data_.WriteExact(bytes, size);
        if (options_.Wrote) options_.Wrote(bytes, size);
    }
    void Advance(std::uint64_t amount) {
        if (options_.Progress) options_.Progress->Advance(amount);
    }
    File& data_;
    const PackOptions& options_;
    std::uint64_t total_ = 0;
};

}  // namespace

unsigned DefaultJobs() { return std::max(1u, HardwareThreads()); }

unsigned EffectiveJobs(unsigned requested) { return requested; }

std::vector<PackedStream> PackStreams(const std::vector<PackInput>& inputs, const PackOptions& options, File& data) {
    Writer writer(data, options);
    std::vector<PackedStream> packed;
    packed.reserve(inputs.size());
    std::optional<Compressor> own;
    std::optional<Workers> workers;
    if (options.Jobs > 1) workers.emplace(inputs, options.Jobs, options.Fast, options.Reading);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ThrowIfInterrupted();
        const PackInput& input = inputs[i];
        if (options.Progress) options.Progress->SetCurrent(input.Shown);
        if (workers) workers->Writing(i);
        if (IsStreamed(input)) {
            packed.push_back(writer.WriteStreamed(input));
        } else {
            if (workers) {
                packed.push_back(writer.WriteWhole(workers->Take(i)));
                if (options.Packed) options.Packed(input);
                continue;
            }
            if (!own) own.emplace(DefaultCodec(), options.Fast);
            packed.push_back(writer.WriteWhole(CompressWhole(*own, input, options.Reading)));
        }
        if (options.Packed) options.Packed(input);
    }
    return packed;
}

}  // namespace vx::tool
