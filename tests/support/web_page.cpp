/*
 * Turns the web engine's asynchronous page-text and script-result callbacks into waits that spin
 * the event loop and give up after a timeout.
 */
#include "tests/support/web_page.h"

#include <QTest>
#include <QWebEnginePage>
#include <memory>

namespace testing_support {

namespace {

// The answer lives as long as the last of the callback and the wait.
template <class T, class Ask>
std::optional<T> Await(Ask ask, int timeoutMs) {
    // Shared, so a callback that fires after the wait gave up still writes into live storage, not
    // into this returned frame.
    const auto answer = std::make_shared<std::optional<T>>();
    ask([answer](const T& value) { *answer = value; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, timeoutMs)) return std::nullopt;
    return *answer;
}

}  // namespace

std::optional<QString> PagePlainText(QWebEnginePage& page, int timeoutMs) {
    return Await<QString>([&](auto callback) { page.toPlainText(callback); }, timeoutMs);
}

std::optional<QVariant> PageScriptResult(QWebEnginePage& page, const QString& script,
                                         int timeoutMs) {
    return Await<QVariant>([&](auto callback) { page.runJavaScript(script, callback); }, timeoutMs);
}

}  // namespace testing_support
