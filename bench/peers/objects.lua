-- Objects: two million notes made, set and asked twice for a transposed pitch.
local Note = {}
Note.__index = Note
function Note.new() return setmetatable({pitch = 0}, Note) end
function Note:transposed(steps) return (self.pitch + steps) % 128 end

local sum = 0
for i = 0, 1999999 do
  local note = Note.new()
  note.pitch = i % 128
  sum = (sum + note:transposed(7) + note:transposed(12)) % 99991
end
print(sum)
