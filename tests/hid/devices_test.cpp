/*
 * Runs the input manager, its drivers and its readers against scripted device services. A test
 * plugs in a device, opens it through a reader, waits until the engine listens to it, and then
 * moves an element, which comes back to the reader as a message. Since the engine answers from its
 * own thread, results are waited for and not read at once. The manager and the driver table are
 * shared by the whole process, so the fixture cleans up after each test and checks that no
 * connection was left open.
 */
#include <gmock/gmock.h>

#include "base/murvo_errmsg.h"
#include "hid/scripted_services.h"
#include "lib/hid/hid_keys.h"
#include "lib/hid/hid_manager.h"
#include "lib/hid/tilt_sensor.h"
#include "support/captured_output.h"
#include "support/restore.h"
#include "support/wait.h"

namespace murvo::test {
namespace {

using testing::ElementsAre;
using testing::Pair;

constexpr auto kJoystick = MZ_HID_DEV_JOYSTICK, kMouse = MZ_HID_DEV_MOUSE, kKeyboard = MZ_HID_DEV_KEYBOARD;
constexpr auto kTilt = MZ_HID_DEV_TILTSENSOR;

// The driver lists are filled by starting the manager, so that has to come first. The names come
// in the order of the device numbers.
std::vector<std::string> names(HidDeviceType type) {
    HidInManager::init();
    std::vector<std::string> found;
    for (int n = 0; n < default_drivers[type].count(); ++n) found.push_back(default_drivers[type].name(n));
    return found;
}

HidMsg next(HidIn& reader) {
    // The type starts as -1, so when nothing arrives in time the result equals none of the
    // messages that the tests expect.
    HidMsg message{.type = -1};
    wait_until([&] { return reader.recv(message); });
    return message;
}

class Devices : public testing::Test {
protected:
    ~Devices() override {
        // The body of the destructor runs before the members go, so the manager shuts down while
        // the scripted services are still there to be called, and the connections are counted
        // after that.
        HidInManager::cleanup();
        EXPECT_EQ(services.open_connections, 0);
    }

    /// Plugs in the first device of its type and has `reader` listen to it.
    void use(HidDeviceType type, const ScriptedDevice& device) {
        id = services.plug_in(device);
        ASSERT_TRUE(reader.open(type, 0));
        // An open returns before the engine listens to the device, and the services drop any
        // movement made before then. Without this wait the first move of a test could be lost.
        ASSERT_TRUE(services.wait_until_started(id));
    }
    // The result is the oldest unread message, so a test has to read whatever came earlier before
    // it relies on this.
    HidMsg move(int cookie, int value) {
        services.move(id, cookie, value);
        return next(reader);
    }
    // The line may be printed by the engine's thread after the call that caused it has returned,
    // so the output is polled.
    bool logs(const std::string& text) {
        return wait_until([&] { return printed.err().find(text) != std::string::npos; });
    }

    // Members are destroyed in reverse order, so the reader goes before the services, and the
    // output is captured until the end.
    CapturedOutput printed;
    ScriptedServices services;
    HidIn reader;
    HidServiceId id = 0;
};

TEST_F(Devices, AreSortedByTheirUsageOrElseByTheirControls) {
    // A device without a usage appears in no list, although this one has axes and a hat. A device
    // without a product name is listed under the name of its type, here "Mouse".
    ScriptedDevice no_usage = joystick("Silent"), nameless = mouse();
    no_usage.usage.reset();
    nameless.properties.identity.product.reset();
    // The usages of the pad and the keypad decide by themselves, and the power button is left out
    // in spite of its button. The devices with usage {12, 1} are sorted by what they have: a hat
    // or three axes make a joystick, two axes a mouse, and one axis with a button a keyboard. The
    // lamp has none of these and is not listed.
    for (const ScriptedDevice& each : {
             device({1, 5}, "Pad", {}),
             device({1, 7}, "Keypad", {}),
             device({1, 128}, "Power button", {input(9, 1)}),
             no_usage,
             nameless,
             device({12, 1}, "One hat", {input(1, 57)}),
             device({12, 1}, "Three axes", {input(1, 48), input(1, 49), input(1, 50)}),
             device({12, 1}, "Two axes", {input(1, 48), input(1, 49), input(9, 1)}),
             device({12, 1}, "Pedal", {input(1, 48), input(9, 1)}),
             device({12, 1}, "Lamp", {led(1), input(12, 233)}),
         }) {
        services.plug_in(each);
    }
    EXPECT_THAT(names(kJoystick), ElementsAre("Pad", "One hat", "Three axes"));
    EXPECT_THAT(names(kMouse), ElementsAre("Mouse", "Two axes"));
    EXPECT_THAT(names(kKeyboard), ElementsAre("Keypad", "Pedal"));
    EXPECT_EQ(services.open_connections, 0) << "nothing stays open until it is used";
}

TEST_F(Devices, AJoystickReportsAxesButtonsAndHats) {
    ScriptedDevice stick = joystick();
    HidElementInfo no_range = input(1, 50);
    no_range.max.reset();
    // An axis without a maximum cannot be scaled. It stands first to show that it takes no number:
    // X is still axis 0, and the count below is 2.
    stick.properties.elements->insert(stick.properties.elements->begin(), no_range);
    use(kJoystick, stick);

    // Axis values are scaled from the element's range to -1 through 1. X runs from 0 to 255, so
    // its ends give -1.0 and 1.0; Y runs from -100 to 100, so 50 gives 0.5.
    EXPECT_EQ(move(kX, 0), (HidMsg{kJoystick, 0, MZ_HID_JOYSTICK_AXIS, 0, {}, {-1.0}}));
    EXPECT_EQ(move(kX, 255).fdata[0], 1.0);
    EXPECT_EQ(move(kY, 50), (HidMsg{kJoystick, 0, MZ_HID_JOYSTICK_AXIS, 1, {}, {0.5}}));
    EXPECT_EQ(move(kWheel, 3), (HidMsg{kJoystick, 0, MZ_HID_JOYSTICK_AXIS, 0, {}, {0.0}}));
    // Buttons are numbered from zero while their usages start at one, so usage 2 is button 1.
    EXPECT_EQ(move(kButton2, 1), (HidMsg{kJoystick, 0, MZ_HID_BUTTON_DOWN, 1, {1}}));
    EXPECT_EQ(move(kButton2, 0), (HidMsg{kJoystick, 0, MZ_HID_BUTTON_UP, 1}));
    EXPECT_EQ(move(kHat, 6), (HidMsg{kJoystick, 0, MZ_HID_JOYSTICK_HAT, 0, {6}}));
    EXPECT_EQ(Hid_count_elements(kJoystick, 0, MZ_HID_JOYSTICK_AXIS), 2);
    // A joystick without such an element gives 0, but a device number that does not exist gives
    // -1.
    EXPECT_EQ(Hid_count_elements(kJoystick, 0, MZ_HID_MOUSE_WHEEL), 0);
    EXPECT_EQ(Hid_count_elements(kJoystick, 1, MZ_HID_BUTTON_UP), -1);
}

TEST_F(Devices, AMouseReportsMotionWithTheCursorAndTwoWheels) {
    ScriptedDevice rodent = mouse();
    rodent.properties.elements->push_back(input(1, 56));
    // Both wheels have the same usage and would share cookie 156, so the second gets a cookie of
    // its own. The first wheel reports in the second place of idata and this one in the first.
    rodent.properties.elements->back().cookie = 1;
    use(kMouse, rodent);

    // The cursor is set before the move because its position goes out with the motion. It is
    // scaled over the display that holds it, 1001 by 501 pixels: 1000 / 1000 is 1.0 and 125 / 500
    // is 0.25.
    services.set_cursor({1000, 125});
    EXPECT_EQ(move(kX, -3), (HidMsg{kMouse, 0, MZ_HID_MOUSE_MOTION, 0, {-3, 0, 1000, 125}, {1.0, 0.25}}));
    // The second display begins at -1001, so the cursor is (-501 + 1001) / 1000, or 0.5, of the
    // way across it.
    services.set_cursor({-501, 0});
    EXPECT_EQ(move(kY, 4), (HidMsg{kMouse, 0, MZ_HID_MOUSE_MOTION, 0, {0, 4, -501, 0}, {0.5, 0.0}}));
    // No display holds this point, so the pixels are still reported but the scaled position stays
    // zero.
    services.set_cursor({5000, 9});
    EXPECT_EQ(move(kY, 4), (HidMsg{kMouse, 0, MZ_HID_MOUSE_MOTION, 0, {0, 4, 5000, 9}}));
    EXPECT_EQ(move(kWheel, 2), (HidMsg{kMouse, 0, MZ_HID_MOUSE_WHEEL, 0, {0, 2}}));
    EXPECT_EQ(move(1, 2), (HidMsg{kMouse, 0, MZ_HID_MOUSE_WHEEL, 0, {2, 0}}));
    EXPECT_EQ(default_drivers[kMouse].count_elements(0, MZ_HID_MOUSE_WHEEL), 2);
    EXPECT_EQ(default_drivers[kMouse].count_elements(0, MZ_HID_JOYSTICK_HAT), -1);
}

TEST_F(Devices, AKeyboardReportsKeysAndLightsItsLeds) {
    use(kKeyboard, keyboard());
    // The three numbers are the state of the key, its usage and its character. F1 has no character
    // and gives 0.
    EXPECT_EQ(move(kKeyA, 1), (HidMsg{kKeyboard, 0, MZ_HID_BUTTON_DOWN, 4, {1, 4, 'A'}}));
    EXPECT_EQ(move(kKeyF1, 0), (HidMsg{kKeyboard, 0, MZ_HID_BUTTON_UP, 58, {0, 58, 0}}));
    // Of the four inputs only usages 4 and 58 count as keys; usage 1 and the axis do not. Of the
    // three lights, the one with usage 78 is not counted, so an LED number of 2 is refused below.
    EXPECT_EQ(Hid_count_elements(kKeyboard, 0, MZ_HID_BUTTON_DOWN), 2);
    EXPECT_EQ(Hid_count_elements(kKeyboard, 0, MZ_HID_LED), 2);

    // The sign decides: 9 is sent to the device as 1 and -9 as 0. LED 0 has usage 1 and therefore
    // cookie 801.
    EXPECT_TRUE(reader.send({.type = MZ_HID_LED, .which = 0, .idata = {9}}));
    EXPECT_TRUE(reader.send({.type = MZ_HID_LED, .which = 1, .idata = {-9}}));
    EXPECT_FALSE(reader.send({.type = MZ_HID_LED, .which = 2}));
    EXPECT_FALSE(reader.send({.type = MZ_HID_LED, .which = -1}));
    EXPECT_FALSE(reader.send({.type = MZ_HID_FORCE_FEEDBACK}));
    EXPECT_THAT(services.outputs(id), ElementsAre(Pair(801, 1), Pair(802, 0)));

    services.pull_out(id);
    // The removal is handled on the engine's thread, so sending may succeed for a moment before it
    // starts to fail.
    EXPECT_TRUE(wait_until([&] { return !reader.send({.type = MZ_HID_LED}); }));
}

TEST(Keys, HaveTheirCharacters) {
    // The samples cover the ends of the letters and digits, keys of the number pad that share a
    // character with a main key, keys without a character, which give 0, and a usage beyond the
    // table, which gives -1.
    const std::map<int, int> samples = {{3, 0},     {29, 'Z'},  {30, '1'},  {39, '0'}, {40, 10},
                                        {41, 27},   {44, ' '},  {49, '\\'}, {53, '`'}, {56, '/'},
                                        {57, 0},    {84, '/'},  {88, 10},   {98, '0'}, {100, '\\'},
                                        {103, '='}, {134, '='}, {256, -1}};
    for (const auto& [usage, character] : samples) EXPECT_EQ(Hid_hwkey_to_ascii(usage), character) << usage;
}

TEST_F(Devices, EachReaderSeesWhatCameAfterItsOpen) {
    const HidServiceId other = services.plug_in(mouse());
    use(kJoystick, joystick());
    // This hat position is read before the second reader opens, so it must not turn up there: the
    // first message that `late` gets is the 2.
    move(kHat, 1);
    HidIn late;
    // With the count of types in place of a type, the device is found by its name alone.
    ASSERT_TRUE(late.open("Stick", MZ_HID_DEV_COUNT));
    EXPECT_EQ(move(kHat, 2).idata[0], 2);
    EXPECT_EQ(next(late).idata[0], 2);

    ASSERT_TRUE(late.open("Rodent", kMouse));
    ASSERT_TRUE(services.wait_until_started(other));
    // The move waits until the first reader has its message, so by the time of the check below the
    // messages have been handed out and an empty queue means that they were not meant for `late`.
    // The pushed one has the right type but another device number.
    move(kHat, 3);
    HidInManager::push_message({.device_type = kMouse, .device_num = 7});
    EXPECT_TRUE(late.empty());
    // A failed open also ends the listening that was going on before it, so the reader is no
    // longer good.
    EXPECT_FALSE(late.open("Rodent", kJoystick));
    EXPECT_FALSE(late.good());
}

TEST_F(Devices, OneThatComesBackKeepsItsNumberAndElements) {
    use(kJoystick, joystick());
    services.pull_out(id);
    EXPECT_EQ(next(reader), (HidMsg{kJoystick, 0, MZ_HID_DEVICE_DISCONNECTED}));

    ScriptedDevice twin = joystick();
    // The twin differs from the first joystick only in its location, which is enough to make it a
    // device of its own with number 1.
    twin.properties.identity.location_id = 2;
    services.plug_in(twin);
    // The returning joystick has a new service id but the same identity, so it takes number 0
    // again. The reader opened earlier still hears it, and its two buttons are not counted twice.
    id = services.plug_in(joystick());
    EXPECT_EQ(next(reader), (HidMsg{kJoystick, 0, MZ_HID_DEVICE_CONNECTED}));
    EXPECT_EQ(move(kButton2, 1).which, 1);
    EXPECT_EQ(Hid_count_elements(kJoystick, 0, MZ_HID_BUTTON_DOWN), 2);
    EXPECT_THAT(names(kJoystick), ElementsAre("Stick", "Stick"));
}

TEST_F(Devices, TheBuiltInTrackpadCountsOnlyWithAWheel) {
    ScriptedDevice with_wheel = mouse("Trackpad"), without = device({1, 2}, "Trackpad", {input(1, 48)});
    with_wheel.properties.identity.manufacturer = without.properties.identity.manufacturer = "Apple";
    // The trackpad without a wheel comes first, so the one with a wheel can be number 0 only if
    // the other was left out.
    services.plug_in(without);
    use(kMouse, with_wheel);
    EXPECT_EQ(Hid_count(kMouse), 1);

    services.pull_out(id);
    // The message about the disconnection is read and dropped here, so that the next one is about
    // the return.
    next(reader);
    services.plug_in(with_wheel);
    EXPECT_EQ(next(reader).type, MZ_HID_DEVICE_CONNECTED);
}

TEST_F(Devices, RequestsAreNeverLostAndTheLastCloseStops) {
    id = services.plug_in(joystick());
    Hid_init2();
    // A hundred opens and ninety-nine closes leave one user, so the device must still start. Only
    // the last close may stop it.
    for (int n = 0; n < 100; ++n) ASSERT_EQ(Hid_open(kJoystick, 0), kHidSuccess);
    for (int n = 0; n < 99; ++n) Hid_close(kJoystick, 0);
    HidInManager::init();
    ASSERT_TRUE(services.wait_until_started(id));
    Hid_close(kJoystick, 0);
    EXPECT_TRUE(wait_until([&] { return !services.started(id); }));
}

TEST_F(Devices, EveryFailingServiceIsSurvived) {
    // The log level belongs to the whole process and is put back when the test ends.
    const Restore level(g_loglevel);
    EM_setlog(LOG_INFO);
    id = services.plug_in(joystick());
    // When the services or the device cannot be set up, the open itself fails. The last two
    // failures happen after the reader was told of success, so only the log shows them.
    const struct {
        const char* call;
        bool opens;
        const char* line;
    } cases[] = {
        {"available", false, "hid: error: unable to retrieving hidMatchDictionary, unable to initialize"},
        {"watch", false, "hid: error: unable to retrieving matching services, unable to initialize"},
        {"properties", false, "hid: ignoring 0, invalid joystick"},
        {"load_driver", false, "hid: ignoring 0, invalid joystick"},
        {"open", true, "hid: error configuring Stick"},
        {"start", true, "hid: error starting event queue for Stick"},
    };
    for (const auto& [call, opens, line] : cases) {
        // Two cases expect the same line, so the output of the one before must not satisfy the
        // next.
        printed.clear();
        services.fail(call);
        EXPECT_EQ(reader.open(kJoystick, 0), opens) << call;
        EXPECT_TRUE(logs(line)) << call;
        // The next case needs a manager that starts from nothing, or the call that is to fail
        // would not be made again.
        HidInManager::cleanup();
    }
    services.fail("next_event");
    ASSERT_TRUE(reader.open(kJoystick, 0) && services.wait_until_started(id));
    services.move(id, kHat, 1);
    EXPECT_TRUE(logs("hid: warning: getNextEvent failed"));
    // Only one call fails at a time, so this also mends next_event. The clean-up is what stops the
    // queue and so meets the failure.
    services.fail("stop");
    HidInManager::cleanup();
    EXPECT_TRUE(logs("hid: error stopping event queue for Stick"));
}

TEST_F(Devices, CleaningUpDuringInputClosesTheReaders) {
    use(kJoystick, joystick());
    // The thread is declared last and so is stopped and joined before the fixture is taken down.
    // It may go on moving the hat between rounds, because the services ignore movements of a
    // device that is not started.
    const std::jthread player([&](std::stop_token stop) {
        while (!stop.stop_requested()) {
            services.move(id, kHat, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    });
    for (int round = 0; round < 10; ++round) {
        ASSERT_EQ(next(reader).type, MZ_HID_JOYSTICK_HAT);
        HidInManager::cleanup();
        HidMsg message;
        // A clean-up closes readers that the test still holds: they neither receive nor send until
        // they are opened again.
        EXPECT_FALSE(reader.good() || reader.recv(message) || reader.send(message));
        EXPECT_EQ(reader.name(), " ");
        ASSERT_TRUE(reader.open(kJoystick, 0));
    }
}

TEST(HidThreadsDeathTest, EndWithTheProcess) {
    const auto open_and_exit = [] {
        EM_setlog(LOG_INFO);
        ScriptedServices services;
        services.set_sensor(0x1050, {"SMCMotionSensor", 5, 40, {}});
        // The process ends inside this expression, so neither the temporary reader nor the local
        // services are destroyed. The threads therefore have to be ended by what runs at exit, the
        // HID thread before the sensor's manager.
        std::exit(HidIn().open(kTilt, 0) ? 0 : 1);
    };
    EXPECT_EXIT(open_and_exit(), testing::ExitedWithCode(0), "HID thread exiting.*shutting down SMSManager");
}

TEST_F(Devices, AreListedByType) {
    // As before any parse on this thread, so that the lines name no source text.
    EM_change_file({});
    // The keyboard is plugged in between the joysticks to show that the listing groups by type and
    // numbers each type from zero. Types without devices get no heading.
    for (const ScriptedDevice& each : {joystick("A"), keyboard(), joystick("B")}) services.plug_in(each);
    HidInManager::probeHidIn();
    EXPECT_THAT(split_lines(printed.text()),
                ElementsAre("[murvo]: ------( murvo -- 2 joystick devices )------",
                            "[murvo]:     [0] : \"A\"", "[murvo]:     [1] : \"B\"",
                            "[murvo]:", "[murvo]: ------( murvo -- 1 keyboard device )------",
                            "[murvo]:     [0] : \"Keys\"", "[murvo]:", "osx_version = 0"));
    EXPECT_EQ(Hid_count(kJoystick), 0) << "the listing leaves nothing running";
}

// Adds a wait for a given reading, since the sensor is polled and an early read may still return
// an older value. The fourth number of a reading is expected to be zero.
class TiltSensor : public Devices {
protected:
    bool reads(int x, int y, int z) {
        HidMsg message;
        return wait_until([&] {
            return reader.read(MZ_HID_ACCELEROMETER, 0, message) && message.idata == std::array{x, y, z, 0};
        });
    }
};

TEST_F(TiltSensor, EachGenerationIsFoundAndRead) {
    const struct {
        int version;
        ScriptedServices::Sensor sensor;
        std::array<int, 3> reading;
    } cases[] = {
        {0x1042, {"PMUMotionSensor", 24, 60, {1, 0xFE, 3}}, {1, -2, 3}},
        {0x1044, {"IOI2CMotionSensor", 21, 60, {0x80, 0, 0x7F}}, {-128, 0, 127}},
        {0x1050, {"SMCMotionSensor", 5, 40, {0, 1, 0xFF, 0xFF, 7, 0}}, {256, -1, 7}},
    };
    for (const auto& [version, sensor, reading] : cases) {
        services.set_sensor(version, sensor);
        ASSERT_TRUE(reader.open("Apple Sudden Motion Sensor", MZ_HID_DEV_COUNT)) << sensor.service;
        EXPECT_TRUE(reads(reading[0], reading[1], reading[2])) << sensor.service;
        HidInManager::cleanup();
    }
    // The version is printed in decimal: 0x1042 is 4162.
    EXPECT_EQ(printed.out(), "osx_version = 4162 \nosx_version = 4164 \nosx_version = 4176 \n");
}

TEST_F(TiltSensor, IsPolledFromTheFirstOpenToTheLastClose) {
    // The poll rate outlives the test, so the old one is kept here and put back on leaving, even
    // after a failed assertion.
    const AtEnd rate([kept = TiltSensor_getPollRate()] { TiltSensor_setPollRate(kept); });
    services.set_sensor(0x1050, {"SMCMotionSensor", 5, 40, {1}});
    EXPECT_FALSE(reader.open(kTilt, 2000000000));
    ASSERT_TRUE(reader.open(kTilt, 0) && reads(1, 0, 0));
    HidMsg message;
    EXPECT_FALSE(reader.read(MZ_HID_JOYSTICK_AXIS, 0, message));

    // An extra open and close must not end the polling that the reader still needs. The reading
    // falls to zero once the calls fail, which could not be seen if the polling had stopped.
    TiltSensor_open(0);
    TiltSensor_close(0);
    services.fail("call");
    EXPECT_TRUE(reads(0, 0, 0));

    // Neither the close nor the next open waits for a long pause to end.
    services.fail("");
    TiltSensor_setPollRate(INT32_MAX);
    TiltSensor_close(0);
    const int calls = services.sensor_calls;
    TiltSensor_open(0);
    EXPECT_TRUE(reads(1, 0, 0));
    // The new open polls once straight away and then begins the long pause, so exactly one call is
    // added.
    EXPECT_EQ(services.sensor_calls, calls + 1);
}

TEST_F(TiltSensor, ACleanUpForgetsTheLastReading) {
    services.set_sensor(0x1050, {"SMCMotionSensor", 5, 40, {1, 0, 2}});
    ASSERT_TRUE(reader.open(kTilt, 0) && reads(1, 2, 0));
    HidInManager::cleanup();
    HidMsg message;
    // Reading still succeeds after the clean-up, but it gives zeros and not the 1 and 2 that were
    // read before.
    EXPECT_EQ(TiltSensor_read(0, MZ_HID_ACCELEROMETER, 0, message), kHidSuccess);
    EXPECT_EQ(message.idata, (std::array{0, 0, 0, 0}));
}

}  // namespace
}  // namespace murvo::test
