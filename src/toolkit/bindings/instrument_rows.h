// What the bindings of the instruments are made of.
#pragma once

#include "toolkit/bindings/declare_unit.h"
#include "toolkit/instrmnt.h"

namespace murvo::zil {

template <class Instrument>
Binding<Instrument> declare_instrument(Murvo_Env& env, std::string_view name) {
    return declare_unit<Instrument, Instrmnt>(env, name, "ZilInstrument");
}

/// A setter that moves one of the instrument's controllers. Scripts give its position, from 0 to 1.
template <int number>
void controller(Instrmnt& instrument, double position) {
    instrument.controlChange(number, position * Instrmnt::kControlScale);
}

/// A setter that answers with its argument, whatever the instrument made of it.
template <class Instrument, auto setter>
double echoing(Instrument& instrument, double value) {
    std::invoke(setter, instrument, value);
    return value;
}

/// An action that takes a value only so that scripts can send to it: `1 => string.clear`.
template <class Instrument, auto action>
void trigger(Instrument& instrument, double) {
    std::invoke(action, instrument);
}

template <class Instrument>
void vibrato_rows(Binding<Instrument>& binding) {
    binding
        .control(
            "vibratoFreq", [](Instrument& self, double hz) { self.vibrato().setFrequency(hz); },
            [](Instrument& self) { return self.vibrato().getFrequencyValue(); })
        .control("vibratoGain", binding::Fixed<controller<Instrument::kVibratoGain>>(),
                 [](Instrument& self) { return self.vibrato().getGain(); });
}

}  // namespace murvo::zil
