/*
 * Wires a test engine to the harness's own command table, processes, executor, clock, notifier and
 * state directory. The constructor teaches the command table to answer three forms of ps query
 * from processes and from a registered ps table. As a result, engine code asking for a pid's start
 * time or command sees what the test set up. dependencies bundles all of this into
 * EngineDependencies with an empty address scan and no update check or explain context. The
 * remaining helpers read and write files in the state directory.
 */
#include "tests/support/EngineHarness.hpp"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TollwardCore/Platform/SystemToolPaths.hpp"
#include "TollwardCore/Platform/ToolText.hpp"
#include "TollwardCore/Sampling/ProcessTable.hpp"
#include "TollwardCore/Storage/Persistence.hpp"

namespace tollward::testing {

namespace {

// The pid of `ps -o <column> -p <pid>`, when the arguments have that form.
std::optional<std::int32_t> queriedPid(const std::vector<std::string>& arguments,
                                       std::string_view column) {
    // Needs exactly four arguments in this order: {"-o", "lstart=", "-p", "42"} with column
    // "lstart=" gives 42, while any other count, column or order gives nullopt.
    if (arguments.size() != 4 || arguments[0] != "-o" || arguments[1] != column ||
        arguments[2] != "-p") {
        return std::nullopt;
    }
    return ToolText::parseInt32(arguments[3]);
}

}  // namespace

// The clock starts at the given date and is driven through the harness's executor.
EngineHarness::EngineHarness(Date start) : clock(executor, start) {
    commands.respond(SystemToolPaths::current().ps,
                     [this](const std::vector<std::string>& args) -> std::optional<std::string> {
                         // Answers with the start time and a newline, as ps prints it; a pid
                         // without a start time gets no answer.
                         if (const auto pid = queriedPid(args, "lstart=")) {
                             const auto startTime = processes.startTime(*pid);
                             return startTime ? std::optional(*startTime + "\n") : std::nullopt;
                         }
                         // The command here comes from the registered full ps table, not from
                         // processes.command, so the test must set both the start time and a table
                         // entry to get an answer.
                         if (const auto pid = queriedPid(args, "lstart=,comm=")) {
                             const auto startTime = processes.startTime(*pid);
                             const auto command = tableCommand(*pid);
                             return startTime && command
                                        ? std::optional(*startTime + " " + *command + "\n")
                                        : std::nullopt;
                         }
                         if (const auto pid = queriedPid(args, "command=")) {
                             const auto command = processes.command(*pid);
                             return command ? std::optional(*command + "\n") : std::nullopt;
                         }
                         // Any other ps arguments get no answer from this responder.
                         return std::nullopt;
                     });
}

// Fetches the answer registered for the full-table ps arguments, parses it and returns the pid's
// command; nullopt when no table is registered or the pid is absent from it.
std::optional<std::string> EngineHarness::tableCommand(std::int32_t pid) const {
    const auto table = commands.answerTo(SystemToolPaths::current().ps, ProcessTable::psArguments);
    if (!table) {
        return std::nullopt;
    }
    const auto entries = ProcessTable::parse(*table);
    const auto found = entries.find(pid);
    return found == entries.end() ? std::nullopt : std::optional(found->second.command);
}

EngineDependencies EngineHarness::dependencies(Capabilities capabilities) {
    // Only capabilities vary per call; updateCheck and explain stay empty for EngineBuilder to
    // fill in.
    return EngineDependencies{
        .commands = commands,
        .signals = processes,
        .executor = executor,
        .clock = clock,
        .calendar = Calendar(),
        .stateDirectory = directory.path(),
        .tools = SystemToolPaths::current(),
        .addressScan = [] { return std::vector<TetherDetector::InterfaceAddress>(); },
        .notifier = notifier.sink(),
        .capabilities = capabilities,
        .updateCheck = std::nullopt,
        .explain = std::nullopt,
    };
}

std::unique_ptr<TollwardEngine> EngineHarness::makeEngine(Capabilities capabilities) {
    return std::make_unique<TollwardEngine>(dependencies(capabilities));
}

bool EngineHarness::hasFile(std::string_view name) const {
    return std::filesystem::exists(directory.path() / name);
}

std::optional<Json::Value> EngineHarness::readJson(std::string_view name) const {
    // Reads through Persistence, as the engine does, before parsing; nullopt when Persistence
    // returns no text.
    const auto text = Persistence::read(name, directory.path());
    return text ? Json::parse(*text) : std::nullopt;
}

std::optional<std::string> EngineHarness::readText(std::string_view name) const {
    // Reads the raw bytes in binary mode, bypassing Persistence, so the result is exactly what is
    // on disk.
    std::ifstream stream(directory.path() / name, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

void EngineHarness::writeFile(std::string_view name, std::string_view contents) const {
    // Writes through Persistence::saveBytes, the same path the engine's own saves take.
    Persistence::saveBytes(contents, name, directory.path());
}

}  // namespace tollward::testing
