// Prints the numbers of its open file descriptors, one a line, in ascending order.

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <set>

int main() {
    DIR* directory = opendir("/proc/self/fd");
    if (directory == nullptr) {
        return 1;
    }
    std::set<int> open;
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] != '.') {
            open.insert(std::atoi(entry->d_name));
        }
    }
    const int own = dirfd(directory);
    closedir(directory);
    open.erase(own);
    for (const int fd : open) {
        std::printf("%d\n", fd);
    }
    return 0;
}
