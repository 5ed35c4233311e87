#pragma once

#include "model/TarrowUndo.h"

#include <QtTest>

#include <memory>
#include <optional>

// Asks for one undo step and waits for it to end: what it reported, none when there was nothing
// to undo or nothing failed. A step that does not end within 20 s fails the running test.
inline std::optional<QString> undoStep(TarrowUndo::Later later = {})
{
    struct Outcome {
        bool ended = false;
        std::optional<QString> failure;
    };
    const auto outcome = std::make_shared<Outcome>();
    TarrowUndo::undo(
        [outcome](const std::optional<QString>& failure) {
            outcome->ended = true;
            outcome->failure = failure;
        },
        std::move(later));
    if (!QTest::qWaitFor([outcome] { return outcome->ended; }, 20'000))
        QTest::qFail("the undo step never ended", __FILE__, __LINE__);
    return outcome->failure;
}
