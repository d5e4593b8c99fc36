// The window procedure is a callback of the system: a failure inside it
// ends at its boundary, and the window lives on.
#include <gtest/gtest.h>

#include <stdexcept>

#include "test_support.hpp"
#include "window/graphic_control.hpp"

namespace {

class FailingControl final : public vx::window::GraphicControl {
public:
    using GraphicControl::GraphicControl;
    void Paint(vx::window::Canvas&) override {
        ++paints;
        throw std::runtime_error("paint failed");
    }
    int paints = 0;
};

TEST(WindowProcedure, AFailingPaintStopsAtTheBoundary) {
    auto form = vx::testing::MakeHostForm(120, 60);
    auto control = std::make_unique<FailingControl>(*form);
    control->SetBounds(10, 10, 50, 20);
    FailingControl& failing = *control;
    form->AddControl(std::move(control));

    // Painted synchronously through the window procedure: the failure must
    // neither reach this caller nor end the process.
    EXPECT_NO_THROW(form->Repaint());
    EXPECT_GE(failing.paints, 1);
    EXPECT_TRUE(IsWindow(form->Handle()));
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(form->Handle(), &update, FALSE)) << "the failed paint would come back at once";

    // The window still answers later messages.
    EXPECT_NO_THROW(form->Repaint());
    EXPECT_EQ(SendMessageW(form->Handle(), WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(form->Handle()));
}

}  // namespace
