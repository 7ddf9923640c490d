#pragma once
// What a web page answers later, through the engine's callbacks. The engine calls a callback
// whenever the answer comes, at the latest when the page goes, which may be long after the wait
// for it ran out: each callback here owns what it writes, never a caller's frame.

#include <QString>
#include <QVariant>
#include <optional>

class QWebEnginePage;

namespace testing_support {

// The page's text, or nothing when it has not come within `timeoutMs`.
std::optional<QString> PagePlainText(QWebEnginePage& page, int timeoutMs);
// What `script` returns on the page, or nothing when it has not come within `timeoutMs`.
std::optional<QVariant> PageScriptResult(QWebEnginePage& page, const QString& script,
                                         int timeoutMs);

}  // namespace testing_support
