#pragma once

#include <QString>

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>

class QObject;

namespace velmora {

// Thrown to refuse an operation without telling the user (a refused close);
// the application error handler never reports it.
class SilentAbort : public std::exception {
public:
    const char *what() const noexcept override { return "abort"; }
};

// A text that cannot be turned into the number or date asked for.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Tekst : " CR message CR CR "Objekat : " type CR CR "Proverite sve ...",
// with a server's refused delete ("DELETE...") shown as
// "Ne mozete obrisati ovaj podatak".
QString errorReportText(const QString &message, const QString &objectTypeName);

// The class name of the window, control or data module that raised an error.
QString objectTypeName(const QObject *origin);

// The application error handler: reports what no window handled itself as a
// warning with OK, and lets the program go on.
void reportError(const std::exception &error, const QObject *origin);
void reportError(const QString &message, const QObject *origin);

// A handler to connect to a signal: what it raises is reported here, where it
// was connected, and never crosses the signal back into Qt. The handler takes
// all of the signal's arguments or none.
template <class Handler>
auto guarded(const QObject *origin, Handler handler)
{
    return [origin, handler = std::move(handler)](auto &&...args) -> void {
        try {
            if constexpr (std::is_invocable_v<const Handler &, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        } catch (const std::exception &error) {
            reportError(error, origin);
        }
    };
}

} // namespace velmora
