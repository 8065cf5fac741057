// The controller's publishing to MQTT: a publisher for each connection of
// the window or a gateway run, and one publish at the end of a launch run.
#include "app/QuorvelW.h"

#include "app/CommandLine.h"
#include "base/Exception.h"
#include "jobs/PelkThread.h"
#include "jobs/RunnerPause.h"
#include "logger/LogIF.h"
#include "publish/PublishSettings.h"
#include "publish/SitePublisher.h"
#include "publish/TopicNames.h"
#include "settings/Properties.h"
#include "site/SiteExt.h"
#include "units/DjUnitCommands.h"

namespace Quorvel1 {

namespace {

// The one line a failed publisher leaves, in the window or the error log.
const QString PublishCaption = QStringLiteral("Publish");

} // namespace

void TQuorvelW::StartPublishing()
{
    StopPublishing();
    TPublishOptions options = TPublishSettings(properties_->Store()).Read();
    if (!PublishBroker.isEmpty())
        options.Broker = PublishBroker;
    if (!options.Enabled())
        return;
    TSitePublisher::THooks hooks;
    hooks.Readings = [this]() -> std::span<const std::uint16_t> {
        if (!LoggerPresent)
            return {};
        return logger_->Readings();
    };
    // The same job as the Clear Alarms command, without its question: the
    // user who turned commands on has answered it.
    hooks.ClearAlarms = [this](int unit) {
        return Online && runner_->RunJob(runner_->Make<TDjClrAlarms>(uint8_t(unit)), false);
    };
    hooks.ReportError = [this](const QString& message) {
        Report(message, PublishCaption, MessageFlags::IconError | MessageFlags::Ok);
    };
    QString error;
    publisher_ = TSitePublisher::Make(options, *site_, SiteTopicWord(SiteFile.Name), std::move(hooks), error);
    if (!publisher_) {
        Report(error, PublishCaption, MessageFlags::IconError | MessageFlags::Ok);
        return;
    }
    unitViews_.SetWatcher(publisher_.get());
    publisher_->Start();
}

void TQuorvelW::StopPublishing()
{
    if (!publisher_)
        return;
    unitViews_.SetWatcher(nullptr);
    std::unique_ptr<TSitePublisher> publisher = std::move(publisher_);
    publisher->Finish(publisher->Client().IsConnected() ? PublishEndMs : 0);
}

// The end of a launch run: the state it found (the logger's readings read
// once more), stamped with its time, then "offline". Waits for the broker
// only as long as PublishEndMs, and only once.
void TQuorvelW::PublishOnce()
{
    // A run that never reached the site found nothing to tell.
    if (!Online)
        return;
    if (LoggerPresent) {
        TRunnerPause pause(*runner_);
        try {
            logger_->ReadReadings();
        } catch (const Exception&) {
            // Published without readings: the devices keep their last state.
        }
    }
    StartPublishing();
    if (!publisher_)
        return;
    if (publisher_->Client().WaitConnected(PublishEndMs))
        publisher_->Client().Flush(PublishEndMs);
    StopPublishing();
}

} // namespace Quorvel1
