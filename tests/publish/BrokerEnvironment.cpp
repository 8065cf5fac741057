#include "BrokerEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

namespace PublishTest {

namespace {

std::unique_ptr<QuorvelTest::MosquittoBroker> broker;

class BrokerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { broker.reset(); }
};

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new BrokerEnvironment);

} // namespace

QuorvelTest::MosquittoBroker& Broker()
{
    if (!broker)
        broker = std::make_unique<QuorvelTest::MosquittoBroker>();
    // A test that stopped it for a while has started it again, or this
    // test starts it.
    broker->Start();
    return *broker;
}

QString TestBaseTopic()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QString::fromLatin1(test->test_suite_name()) + "_" + QString::fromLatin1(test->name());
    for (QChar& c : name) {
        if (c == '/' || c == '+' || c == '#')
            c = '_';
    }
    return "t_" + name;
}

} // namespace PublishTest
