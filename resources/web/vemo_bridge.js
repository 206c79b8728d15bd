// The program's half of the bridge with its configuration pages, put into
// every page before the page's own scripts.
//
// A page writes the hidden elements and clicks "SaveButton" (a message for a
// device, or a question for the program) or "StartPlay" (a stream
// invitation). This script hands the elements' texts to the program, writes
// the program's results ("__ActionResult__", "__InviteVideoResult__") into
// the page as plain text and then raises the event "hostdone" on the clicked
// element, after which the page reads the result. Clicks made before the
// channel to the program is open wait for it.
(function () {
  "use strict";
  var host = null;
  var waiting = [];

  function textOf(id) {
    var element = document.getElementById(id);
    return element ? element.textContent : "";
  }

  function write(results) {
    Object.keys(results || {}).forEach(function (id) {
      var element = document.getElementById(id);
      if (element) element.textContent = String(results[id]);
    });
  }

  function finish(target, results) {
    write(results);
    target.dispatchEvent(new CustomEvent("hostdone"));
  }

  function send(target) {
    if (target.id === "SaveButton") {
      host.saveButtonClick(textOf("__DevId__"), textOf("__MsgType__"), textOf("__MsgCode__"),
                           textOf("__MsgStatus__"), textOf("__MsgXml__"),
                           function (results) { finish(target, results); });
    } else {
      host.startPlayClick(textOf("__InviteVideoId__"), textOf("__InviteStreamType__"),
                          textOf("__InviteVideoPort__"), textOf("__InviteGroupType__"),
                          function (results) { finish(target, results); });
    }
  }

  document.addEventListener("click", function (event) {
    var target = event.target;
    if (!target || (target.id !== "SaveButton" && target.id !== "StartPlay")) return;
    if (host) send(target); else waiting.push(target);
  }, true);

  new QWebChannel(qt.webChannelTransport, function (channel) {
    host = channel.objects.vemoHost;
    waiting.splice(0).forEach(send);
  });
})();
