/*
 * Parses a process's /proc stat line and counts the live members of a process group by scanning
 * every /proc entry.
 */
#include "tests/support/ProcStat.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tollward::testing {

std::optional<ProcStat> ProcStat::of(const std::string& pid) {
    std::ifstream file("/proc/" + pid + "/stat", std::ios::binary);
    std::stringstream contents;
    contents << file.rdbuf();
    const std::string text = contents.str();
    // The command in parentheses may hold spaces; the fields follow the last ')'.
    const auto close = text.rfind(')');
    // A missing file reads as empty text and fails here. The +2 skips the ')' and the space after
    // it.
    if (close == std::string::npos || close + 2 >= text.size()) {
        return std::nullopt;
    }
    std::istringstream rest(text.substr(close + 2));
    ProcStat fields{};
    if (!(rest >> fields.state >> fields.ppid >> fields.group >> fields.session)) {
        return std::nullopt;
    }
    return fields;
}

int ProcStat::groupMembers(std::int32_t group) {
    int members = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        // Entries that are not processes have no stat file and add nothing to the count.
        const auto fields = of(entry.path().filename().string());
        members += fields && fields->group == group && fields->state != 'Z' ? 1 : 0;
    }
    return members;
}

}  // namespace tollward::testing
