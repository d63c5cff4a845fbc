#pragma once

// A test's wait for a condition ends as soon as the condition holds; its
// limit only bounds a failure. Qt's 5 s is short for a busy machine running
// the suite in parallel, so the waits of QTRY_VERIFY, QTRY_COMPARE and the
// like without a limit of their own get 30 s. Included after or instead of
// <QtTest>, it replaces Qt's definitions.

#include <QtTest>

inline constexpr int kestrova_try_timeout_ms = 30000;

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, kestrova_try_timeout_ms)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, kestrova_try_timeout_ms)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, kestrova_try_timeout_ms)
