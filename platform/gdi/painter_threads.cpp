#include "platform/gdi/painter_threads.h"

#include "platform/base/log.h"

#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace platform {

namespace {
constexpr auto kPatience = std::chrono::seconds(5);
}

int KeepPainterThreads() {
    static const int kept = [] {
        QThreadPool* pool = QThreadPool::globalInstance();
        pool->setExpiryTimeout(-1);
        // Each task holds its thread until all have begun, so that the pool starts as many
        // threads as it may run; none waits for good should one not start.
        struct Start {
            std::mutex mutex;
            std::condition_variable changed;
            int begun = 0;
            bool over = false;
        };
        const auto start = std::make_shared<Start>();
        const int wanted = pool->maxThreadCount();
        for (int i = 0; i < wanted; ++i)
            pool->start([start, wanted] {
                std::unique_lock lock(start->mutex);
                ++start->begun;
                start->changed.notify_all();
                start->changed.wait_for(lock, kPatience,
                                        [&] { return start->over || start->begun >= wanted; });
            });
        std::unique_lock lock(start->mutex);
        start->changed.wait_for(lock, kPatience, [&] { return start->begun >= wanted; });
        start->over = true;
        start->changed.notify_all();
        if (start->begun < wanted)
            qCWarning(lcPlatform, "only %d of %d painter threads started", start->begun, wanted);
        return start->begun;
    }();
    return kept;
}

}  // namespace platform
