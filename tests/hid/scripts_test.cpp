// What a script sees of the devices. The engine is linked into this program, so that they can be plugged into
// it.
#include <gmock/gmock.h>

#include "compiler/binding.h"
#include "hid/scripted_services.h"
#include "lib/hid/hid_classes.h"
#include "support/engine.h"
#include "support/linked_engine.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

// Members go in reverse order, so the engine is destroyed first, then the stopper, and the fake
// services last.
class HidScript : public testing::Test {
protected:
    /// Runs a script that opens the device, and waits until that can be played.
    void start(const ScriptedDevice& device, const std::string& text) {
        id = services.plug_in(device);
        ASSERT_TRUE(engine.run(text));
        // The shred opens its device only once audio is pulled, so the wait below could not
        // succeed without this.
        engine.pull(1);
        ASSERT_TRUE(services.wait_until_started(id));
    }

    // Plays until at least that many lines are out, then returns everything printed so far, so a
    // surplus line fails the caller's match too.
    std::vector<std::string> first_lines(size_t count) {
        engine.play_until([&] { return engine.lines().size() >= count; });
        return engine.lines();
    }

    ScriptedServices services;
    const StopsEngine stops_;
    Engine engine{{.linked_in = true}};
    HidServiceId id = 0;
};

TEST_F(HidScript, AJoystickWakesItsShredUntilItIsPulledOut) {
    // Takes number 0, so that the script's openJoystick(1) has to find the second one.
    services.plug_in(joystick("First"));
    start(joystick(), R"(
        Hid hid;
        HidMsg m;
        null @=> HidMsg @ nothing;
        now + 1::week => m.when;
        <<< hid.openJoystick(1), hid.good(), hid.num(), hid.name(), hid.send(m) >>>;
        while (true) {
            hid => now;
            hid.recv(nothing);
            while (hid.recv(m)) {
                <<< m.deviceType, m.deviceNum, m.type, m.which, "|", m.idata, m.hatPosition, m.axis_position, "|",
                    m.fdata, m.axisPosition, m.scaled_axis_position, m.when > now >>>;
            }
        }
    )");
    // The -50 comes back as -0.500000 in the float fields and the hat's 6 in the integer ones.
    // Each wake starts with recv(nothing), so the three lines also show that a null message uses
    // up no event.
    services.move(id, kY, -50);
    services.move(id, kHat, 6);
    services.pull_out(id);
    EXPECT_THAT(first_lines(4),
                ElementsAre("1 1 1 Stick 0", "1 1 0 1 | 0 0 0 | -0.500000 -0.500000 -0.500000 1",
                            "1 1 3 0 | 6 6 6 | 0.000000 0.000000 0.000000 1",
                            "1 1 8 0 | 0 0 0 | 0.000000 0.000000 0.000000 1"));
}

TEST_F(HidScript, TwoShredsFollowOneMouse) {
    // 500 scales to 0.5 and 125 to 0.25, as on a screen of 1000 by 500.
    services.set_cursor({500, 125});
    start(mouse(), R"(
        fun void follow(Hid hid) {
            HidMsg m;
            hid => now;
            hid.recv(m);
            <<< m.deltaX, m.deltaY, m.cursorX, m.cursorY, m.scaledCursorX, m.scaledCursorY >>>;
        }
        Hid by_number, by_name;
        by_number.openMouse(0);
        by_name.open("Rodent");
        spork ~ follow(by_number);
        spork ~ follow(by_name);
        1::day => now;
    )");
    // One move has to reach both shreds; were the first reader to use it up, the second line would
    // not come.
    services.move(id, kY, -4);
    EXPECT_THAT(first_lines(2),
                ElementsAre("0 -4 500 125 0.500000 0.250000", "0 -4 500 125 0.500000 0.250000"));
}

TEST_F(HidScript, AKeyLightsAnLed) {
    start(keyboard(), R"(
        Hid hid;
        HidMsg m;
        hid.openKeyboard(0);
        hid => now;
        hid.recv(m);
        <<< m.which, m.key, m.ascii >>>;
        Hid.LED => m.type;
        1 => m.which;
        <<< hid.send(m), hid.read(Hid.LED, 1, m) >>>;
    )");
    services.move(id, kKeyA, 1);
    EXPECT_THAT(first_lines(2), ElementsAre("4 4 65", "1 0"));
    EXPECT_THAT(services.outputs(id), ElementsAre(Pair(802, 1)));
}

TEST_F(HidScript, ReadersComeAndGoDuringInput) {
    start(joystick(), R"(
        fun void listen_once() { Hid hid; hid.open(Hid.JOYSTICK, 0); hid => now; }
        repeat (100) listen_once();
        <<< "survived", "" >>>;
    )");
    // Declared last, so its destructor stops and joins the thread before the fixture's services
    // go. Meanwhile each listen_once() drops its Hid on return, 100 times over, while moves keep
    // arriving.
    const std::jthread player([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            services.move(id, kHat, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    EXPECT_TRUE(engine.play_until_printed("survived"));
}

TEST_F(HidScript, TheTiltSensorIsPolledAndSurvivesADetach) {
    // 0xFD is read as a signed byte, -3, and 0x1045 is printed as 4165.
    services.set_sensor(0x1045, {"PMUMotionSensor", 21, 60, {1, 2, 0xFD}});
    ASSERT_TRUE(engine.run(R"(
        Hid hid;
        HidMsg m;
        hid.openTiltSensor();
        while (Hid.readTiltSensor()[2] == 0) ms => now;
        <<< hid.name(), hid.read(Hid.ACCELEROMETER, 0, m), m.x, m.y, m.z >>>;
        while (hid.good()) ms => now;
        while (Hid.readTiltSensor()[2] != 6) ms => now;
        Hid.readTiltSensor() @=> int tilt[];
        <<< hid.read(Hid.ACCELEROMETER, 0, m), tilt[0], tilt[1], tilt[2] >>>;
    )"));
    // Waits until the first reading is printed, since the detach ends the loop on hid.good().
    // Afterwards the old hid reads 0, while the static call finds the new values.
    first_lines(2);
    engine.detach();
    services.set_sensor(0x1045, {"PMUMotionSensor", 21, 60, {4, 5, 6}});
    EXPECT_THAT(first_lines(4), ElementsAre("osx_version = 4165", "Apple Sudden Motion Sensor 1 1 2 -3",
                                            "osx_version = 4165", "0 4 5 6"));
}

TEST_F(HidScript, TheOutputClassOpensAnyNumberAndSendsNothing) {
    // Adds the class before the text that names it is compiled. No device is plugged in, yet
    // open(5) gives 1 and sets the number.
    ASSERT_TRUE(init_class_HidOut(*Murvo_Env::instance()));
    ASSERT_TRUE(engine.run("HidOut out; HidMsg m; <<< out.num(), out.open(5), out.num(), out.send(m) >>>;"));
    EXPECT_THAT(first_lines(1), ElementsAre("-1 1 5 0"));
}

}  // namespace
}  // namespace murvo::test
