-- Shreds: 2000 coroutines, the n-th waking every 200 + n samples, for 440,000 samples; counts the wakes.
-- A calendar holds, for each sample, the coroutines that wake then.
local wakes, calendar = 0, {}
local function wake_at(sample, sleeper)
  local due = calendar[sample]
  if due then due[#due + 1] = sleeper else calendar[sample] = {sleeper} end
end
for n = 0, 1999 do
  local period = 200 + n
  wake_at(0, coroutine.wrap(function()
    while true do
      coroutine.yield(period)
      wakes = wakes + 1
    end
  end))
end
for now = 0, 440000 do
  local due = calendar[now]
  if due then
    calendar[now] = nil
    for k = 1, #due do wake_at(now + due[k](), due[k]) end
  end
end
print(wakes)
