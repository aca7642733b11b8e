#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cstddef>

/// Calls visit(event) for every event waiting on an inotify descriptor opened with IN_NONBLOCK, batch by
/// batch until none is left: how `vantrel-cli watch` and the workbench learn of files arriving in a folder.
/// An event's name, where it has one, follows it (event.len bytes, null-padded).
template <class Visit>
void ReadInotifyEvents(int fd, Visit&& visit) {
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0) return;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
            at += sizeof(inotify_event) + event->len;
            visit(*event);
        }
    }
}
