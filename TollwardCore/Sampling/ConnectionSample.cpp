#include "TollwardCore/Sampling/ConnectionSample.hpp"

namespace tollward {

std::string ConnectionSample::key() const {
    std::string text = std::to_string(pid);
    text.reserve(text.size() + 1 + connection.size());
    text.push_back('|');
    text.append(connection);
    return text;
}

}  // namespace tollward
