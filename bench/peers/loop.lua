-- An integer loop: a multiply, an add and a remainder, 30 million times.
local sum = 0
for i = 0, 29999999 do sum = (sum * 3 + i) % 65536 end
print(sum)
