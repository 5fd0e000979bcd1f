#include "platform/process/command_runner.h"

#include <cstdint>
#include <cstring>

#include "base/codepage.h"
#include "platform/process/process.h"

namespace vestra::platform::process {
namespace {

// ASCII reads are their own text in every ANSI code page; telling them apart a
// word at a time spares the converter on the usual output.
bool ascii(std::string_view bytes) {
    uint64_t high = 0;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        high |= word;
    }
    for (; i < bytes.size(); ++i) high |= static_cast<unsigned char>(bytes[i]);
    return (high & 0x8080808080808080ULL) == 0;
}

}  // namespace

CommandRun run_command(machine::Machine& machine, std::string_view command_line, const ReadHandler& on_read) {
    const int code_page = machine.code_page();
    CommandRun run;
    std::string output;
    bool all_ascii = true;
    try {
        run_captured(machine, command_line, [&](std::string_view bytes) {
            run.read = true;
            output += bytes;
            const bool plain = ascii(bytes);
            all_ascii = all_ascii && plain;
            if (on_read) on_read(bytes, plain ? std::string(bytes) : base::from_ansi(bytes, code_page));
        });
    } catch (const PipeError& e) {
        run.text = std::string(kPipeFailedMessage) + std::to_string(e.number());
        return run;
    } catch (const StartError&) {
        run.text = kStartFailedMessage;
        return run;
    }
    run.ran = true;
    run.text = all_ascii ? std::move(output) : base::from_ansi(output, code_page);
    return run;
}

}  // namespace vestra::platform::process
