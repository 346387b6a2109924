#pragma once

// SIGINT and SIGTERM stop the centre. They are blocked in every thread (call this before
// starting any) and taken by waitForStopSignal, so no handler runs in the middle of serving.
void blockStopSignals();
void waitForStopSignal();
