// Linked after the game's runtime (emcc --post-js): the page's read-only test hook and the
// first-frame notice. The page (index.html) owns the loading cover; this file only reports.
//
//   window.tumbler.state()     the game's state as JSON: state, level, gold, frames, frame
//                              times, canvas, dpi, touch, audio (see WebHost::State)
//   window.tumbler.actions()   names of the actions the game registered
//   window.tumbler.act(name)   runs one; false when there is none of that name
//   window.tumbler.stats()     frame statistics since the last call: an array of records (draw
//                              calls, see-through parts, shadow passes, ms per phase; at most 600)
//   window.tumbler.firstFrameMs  milliseconds from navigation to the first drawn frame
//   window.tumbler.notifications()  the reminders: permission, permission requests made,
//                              pending [{id, title, at}], shown [{id, title, at}] (at: epoch ms)
//   window.tumbler.skipNotificationTime(s)  moves the reminders' clock s seconds on (tests)
(function() {
  var hook = window.tumbler = window.tumbler || {};
  hook.ready = false;
  hook.state = function() {
    return hook.ready ? JSON.parse(UTF8ToString(Module['_tumbler_hook_state']())) : null;
  };
  hook.actions = function() {
    return hook.ready ? JSON.parse(UTF8ToString(Module['_tumbler_hook_actions']())) : [];
  };
  hook.stats = function() {
    if (!hook.ready) return [];
    return UTF8ToString(Module['_tumbler_hook_stats']()).split('\n').filter(function(line) {
      return line.length > 0;
    }).map(function(line) { return JSON.parse(line); });
  };
  hook.act = function(name) {
    var index = hook.actions().indexOf(name);
    return index >= 0 && Module['_tumbler_hook_act'](index) === 1;
  };
  hook.notifications = function() {
    var notes = Module['tumblerNotes'];
    if (!notes) return null;
    return {
      permission: notes.permission(), requests: notes.requests, shown: notes.shown.slice(),
      pending: Object.keys(notes.pending).map(function(id) { return notes.pending[id]; }),
    };
  };
  hook.skipNotificationTime = function(seconds) {
    var notes = Module['tumblerNotes'];
    if (!notes) return;
    notes.offsetMs += seconds * 1000;
    notes.check();
  };
  var pageFirstFrame = Module['onFirstFrame'];
  Module['onFirstFrame'] = function() {
    hook.ready = true;
    hook.firstFrameMs = performance.now();
    if (pageFirstFrame) pageFirstFrame();
  };
})();
