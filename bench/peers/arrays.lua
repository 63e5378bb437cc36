-- Arrays: 3000 passes of a three-point average over 4096 floats, in place. Lua counts from 1.
local size, samples = 4096, {}
for i = 1, size do samples[i] = (i - 1) % 17 + 0.0 end
for pass = 1, 3000 do
  for i = 2, size - 1 do samples[i] = (samples[i - 1] + samples[i] + samples[i + 1]) / 3.0 end
end
print(string.format("%.17g", samples[21]))
