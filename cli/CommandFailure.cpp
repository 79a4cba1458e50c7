/*
 * Runs the command inside one try block and maps four kinds of exception to an Outcome; an
 * exception of another type passes on to the caller.
 */
#include "CommandFailure.h"

#include <new>

#include "FileError.h"
#include "Report.h"
#include "SplitRun.h"

namespace quillan::cli {

std::optional<Outcome> FailureOf(const std::function<void()>& command) {
    try {
        command();
        return std::nullopt;
    } catch (const SplitStopped&) {
        // The texts stay empty because an interrupted command prints nothing.
        return Outcome{{}, false, {}, true};
    } catch (const FileError& error) {
        return Outcome{error.GetText(), false, WhyLine(error)};
    } catch (const std::bad_alloc&) {
        return Outcome{OutOfMemoryText(), false, {}};
    } catch (const ConversionUnavailable& unavailable) {
        return Outcome{ConversionText(unavailable), false, {}};
    }
}

}  // namespace quillan::cli
