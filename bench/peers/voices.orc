; 64 voices, each a ramp through a low-pass filter, multiplied by a slow sine for tremolo.
instr 1
  aramp phasor 55 + 11 * p4
  alow butterlp aramp, 1200
  atremolo poscil 0.02, 3 + 0.1 * p4
  avoice = alow * atremolo
  outs avoice, avoice
endin

ivoice = 0
while ivoice < 64 do
  schedule 1, 0, giseconds, ivoice
  ivoice += 1
od
