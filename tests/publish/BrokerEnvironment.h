#pragma once
// The one mosquitto broker of this test program: started by the first test
// that asks for it, stopped when the program's tests are over.
#include "support/MosquittoBroker.h"

namespace PublishTest {

QuorvelTest::MosquittoBroker& Broker();

// A base topic of the running test's own, so that the retained messages
// of the tests before it are not in its way.
QString TestBaseTopic();

} // namespace PublishTest
