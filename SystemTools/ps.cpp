// ps in the five forms the program uses:
//   ps -axo pid=,uid=,pgid=,comm=   every process, with the full path of its executable, or
//                                   "[short name]" where that cannot be read
//   ps -o lstart= -p <pid>          when the process started, in UTC
//   ps -o lstart=,comm= -p <pid>    both, then the full path of its executable, from one reading
//   ps -o ppid= -p <pid>            its parent
//   ps -o command= -p <pid>         its arguments joined by spaces, or "(short name)"

#include "SystemTools/Support/Arguments.hpp"
#include "SystemTools/Support/ProcessInfo.hpp"
#include "SystemTools/Support/StartTime.hpp"
#include "SystemTools/Support/ToolText.hpp"

#include <unistd.h>
#include <cinttypes>
#include <cstdio>

using namespace tollward::tools;

namespace {

int processTable() {
    std::string output;
    char numbers[64];
    for (const std::int32_t pid : ProcessInfo::allPids()) {
        const auto process = ProcessInfo::read(pid);
        if (!process) {
            continue;  // ended while the table was read
        }
        std::snprintf(numbers, sizeof numbers, "%5" PRId32 " %5" PRIu32 " %5" PRId32 " ",
                      process->pid, process->uid, process->pgid);
        output += numbers;
        output += ToolText::printable(process->command());
        output += '\n';
    }
    return Arguments::print(output);
}

int startTime(std::int32_t pid, bool withCommand) {
    const auto process = ProcessInfo::read(pid);
    const auto text =
        process ? StartTime::text(process->startTicks, ::sysconf(_SC_CLK_TCK), StartTime::system())
                : std::nullopt;
    if (!text) {
        return 1;
    }
    if (withCommand) {
        return Arguments::print(*text + " " + ToolText::printable(process->command()) + "\n");
    }
    return Arguments::print(*text + "\n");
}

int commandLine(std::int32_t pid) {
    const auto process = ProcessInfo::read(pid);
    if (!process) {
        return 1;
    }
    return Arguments::print(ToolText::printable(process->arguments()) + "\n");
}

int parent(std::int32_t pid) {
    const auto process = ProcessInfo::read(pid);
    if (!process) {
        return 1;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%5" PRId32 "\n", process->ppid);
    return Arguments::print(text);
}

}  // namespace

int main(int argc, char** argv) {
    const auto arguments = Arguments::of(argc, argv);
    if (Arguments::are(arguments, {"-axo", "pid=,uid=,pgid=,comm="})) {
        return processTable();
    }
    if (arguments.size() == 4 && arguments[0] == "-o" && arguments[2] == "-p") {
        if (const auto pid = parsePid(arguments[3])) {
            if (arguments[1] == "lstart=" || arguments[1] == "lstart=,comm=") {
                return startTime(*pid, arguments[1] == "lstart=,comm=");
            }
            if (arguments[1] == "ppid=") {
                return parent(*pid);
            }
            if (arguments[1] == "command=") {
                return commandLine(*pid);
            }
        }
    }
    return Arguments::usage(
        "ps -axo pid=,uid=,pgid=,comm= | ps -o lstart= -p <pid> | ps -o lstart=,comm= -p <pid> | "
        "ps -o ppid= -p <pid> | ps -o command= -p <pid>");
}
