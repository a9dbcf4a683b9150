#pragma once

namespace tollward {

enum class LogLevel { debug, info, error };

}  // namespace tollward
