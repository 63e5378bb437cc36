#include "lib/osc/ulib_opsc.h"

#include "base/murvo_errmsg.h"
#include "compiler/binding.h"
#include "lib/osc/osc_receiver.h"
#include "lib/osc/osc_transmitter.h"

namespace murvo {
namespace {

using Text = const std::string&;

/// The methods of OscSend and OscRecv are declared with results, but these are always zero or null.
template <class Result = int, class Action>
auto then_zero(Action action) {
    return []<class... Params>(void (*)(Params...)) {
        return [](Params... arguments) {
            Action()(arguments...);
            return Result();
        };
    }(+action);
}

using OscSend = OSC_Transmitter;

struct OscEvent : OSC_Address_Space {
    explicit OscEvent(Murvo_Event& self) : OSC_Address_Space(&self) {}
};

const Murvo_Type* osc_addr_type_ptr = nullptr;

struct OscRecv {
    template <class... Spec>
    Ref<Murvo_Object> event(Spec... spec) {
        Ref<Murvo_Object> object = construct_native(*osc_addr_type_ptr, nullptr);
        OscEvent& space = state_of<OscEvent>(*object);
        space.setSpec(spec...);
        receiver->add_address(space);
        return object;
    }

    std::shared_ptr<OSC_Receiver> receiver = std::make_shared<OSC_Receiver>();
};

bool declare_sender(Murvo_Env& env) {
    using NullString = std::optional<std::string>;
    return declare_class<OscSend>(env, "OscSend")
        .method("int setHost(string address, int port)",
                then_zero([](OscSend& out, Text host, int port) { out.setHost(host, port); }))
        .method("int startMsg(string address, string args)",
                then_zero([](OscSend& out, Text address, Text types) { out.startMessage(address, types); }))
        .method("int startMsg(string spec)",
                then_zero([](OscSend& out, Text spec) { out.startMessage(spec); }))
        .method("int addInt(int value)", then_zero([](OscSend& out, int value) { out.addInt(value); }))
        .method("float addFloat(float value)",
                then_zero<double>([](OscSend& out, float value) { out.addFloat(value); }))
        .method("string addString(string value)",
                then_zero<NullString>([](OscSend& out, Text value) { out.addString(value.c_str()); }))
        .method("int openBundle(time value)",
                then_zero([](OscSend& out, double) { out.openBundle(OSCTT_Immediately()); }))
        .method("int closeBundle()", then_zero([](OscSend& out) { out.closeBundle(); }))
        .method("int hold(int on)", then_zero([](OscSend& out, bool on) { out.holdMessage(on); }))
        .method("int kick()", then_zero([](OscSend& out) { out.kickMessage(); }))
        .end();
}

bool declare_event(Murvo_Env& env) {
    auto binding = declare_class<OscEvent>(env, "OscEvent", "Event");
    osc_addr_type_ptr = binding.type();
    return binding
        .method("int set(string addr)", then_zero([](OscEvent& in, Text spec) { in.setSpec(spec); }))
        .method<&OscEvent::has_mesg>("int hasMsg()")
        .method<&OscEvent::next_mesg>("int nextMsg()")
        .method<&OscEvent::next_int>("int getInt()")
        .method<&OscEvent::next_float>("float getFloat()")
        .method("string getString()", [](OscEvent& in) { return in.next_string().value_or(""); })
        .method("int can_wait()", [](OscEvent& in) { return !in.has_mesg(); })
        .end();
}

bool declare_receiver(Murvo_Env& env) {
    const auto add = [](OscRecv& in, Murvo_Object& event) {
        in.receiver->add_address(state_of<OscEvent>(event));
    };
    const auto remove = [](OscRecv& in, Murvo_Object& event) {
        in.receiver->remove_address(state_of<OscEvent>(event));
    };
    return declare_class<OscRecv>(env, "OscRecv")
        .method("int port(int port)",
                then_zero([](OscRecv& in, int port) { in.receiver->bind_to_port(port); }))
        .method("int listen(int port)", then_zero([](OscRecv& in, int port) { in.receiver->listen(port); }))
        .method("int listen()", then_zero([](OscRecv& in) { in.receiver->listen(); }))
        .method("int stop()", then_zero([](OscRecv& in) { in.receiver->stopListening(); }))
        .method("int add_address(OscEvent addr)", then_zero(add))
        .method("int remove_address(OscEvent addr)", then_zero(remove))
        .method<&OscRecv::event<Text>>("OscEvent event(string spec)")
        .method<&OscRecv::event<Text, Text>>("OscEvent event(string address, string type)")
        .method<&OscRecv::event<Text>>("OscEvent address(string spec)")
        .method<&OscRecv::event<Text, Text>>("OscEvent address(string address, string type)")
        .end();
}

}  // namespace

bool opensoundcontrol_query(Murvo_DL_Query*) {
    Murvo_Env& env = *Murvo_Env::instance();
    if (declare_sender(env) && declare_event(env) && declare_receiver(env)) return true;
    print_err("class import error!\n");
    return false;
}

}  // namespace murvo
