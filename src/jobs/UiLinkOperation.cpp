#include "jobs/UiLinkOperation.h"

#include "jobs/PelkThread.h"

#include <QTimer>

#include <utility>
#include <vector>

namespace Quorvel1 {

TUiLinkOperation::TUiLinkOperation(TPelkThread& runner) : runner_(runner), hold_(runner)
{
    ++runner_.uiLinkOperations_;
}

// The waiting calls are posted, not run here: they may end the window whose
// operation this is, and its frame is still on the stack.
TUiLinkOperation::~TUiLinkOperation()
{
    if (--runner_.uiLinkOperations_ > 0)
        return;
    std::vector<std::function<void()>> calls = std::exchange(runner_.afterUiLinkOperations_, {});
    for (auto& call : calls)
        QTimer::singleShot(0, &runner_, std::move(call));
}

} // namespace Quorvel1
