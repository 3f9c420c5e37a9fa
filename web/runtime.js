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
//
// It also connects the page's hidden text input (#text-input) to the game's text fields.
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

  // The page's hidden text input stands in for the game's text fields: the game focuses it from
  // inside a tap's handler (so a phone opens its keyboard), and every edit goes back to the game
  // as characters taken away at the end and text typed, compared by characters, not bytes.
  var input = document.getElementById('text-input');
  if (input) {
    var shown = [];
    var send = function(backspaces, text) {
      var size = lengthBytesUTF8(text) + 1;
      var buffer = _malloc(size);
      stringToUTF8(text, buffer, size);
      Module['_tumbler_text_edit'](backspaces, buffer);
      _free(buffer);
    };
    Module.tumblerText = {
      focus: function(text) {
        if (document.activeElement !== input) {
          input.value = text;
          shown = Array.from(text);
        }
        input.focus({ preventScroll: true });
        input.select();
      },
      blur: function() { if (document.activeElement === input) input.blur(); },
    };
    var edited = function() {
      var now = Array.from(input.value);
      var same = 0;
      while (same < shown.length && same < now.length && shown[same] === now[same]) ++same;
      var removed = shown.length - same;
      var typed = now.slice(same).join('');
      shown = now;
      if (removed > 0 || typed) send(removed, typed);
    };
    input.addEventListener('input', edited);
    input.addEventListener('keydown', function(event) {
      // The window's GLFW handler cancels Backspace (the browser's "back" of old), so a desktop
      // keyboard's Backspace is done here; phone keyboards send it as an input event.
      if (event.key === 'Backspace' && event.defaultPrevented) {
        var text = input.value, start = input.selectionStart, end = input.selectionEnd;
        if (start === end && start > 0) {
          var low = text.charCodeAt(start - 1);
          start -= low >= 0xdc00 && low <= 0xdfff && start > 1 ? 2 : 1;
        }
        input.value = text.slice(0, start) + text.slice(end);
        input.setSelectionRange(start, start);
        edited();
      } else if (event.key === 'Enter') {
        event.preventDefault();
        Module['_tumbler_text_key'](1);
        input.blur();
      }
    });
    // The keyboard closed, or a tap elsewhere: the game's field lets go too.
    input.addEventListener('blur', function() { Module['_tumbler_text_key'](2); });
  }

  var pageFirstFrame = Module['onFirstFrame'];
  Module['onFirstFrame'] = function() {
    hook.ready = true;
    hook.firstFrameMs = performance.now();
    if (pageFirstFrame) pageFirstFrame();
  };
})();
