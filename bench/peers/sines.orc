; 200 sine oscillators from 100 Hz up in steps of 7 Hz, each at an amplitude of 0.005.
instr 1
  asine poscil 0.005, p4
  outs asine, asine
endin

ivoice = 0
while ivoice < 200 do
  schedule 1, 0, giseconds, 100 + 7 * ivoice
  ivoice += 1
od
