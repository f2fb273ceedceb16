// Precompiled for every test source: Qt Test pulls in the whole of Qt Core,
// which is most of a test's compile time.
#include <QtTest>
