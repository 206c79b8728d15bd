// The device configuration page: the device's identity and firmware version,
// its clock, its restart and its stream details, through the program's bridge.
// Texts from the program or a device are always inserted as text.
"use strict";

var CMD_SYSTEM_TIME_SET = 1005;
var CMD_SYSTEM_REBOOT = 1007;
var CMD_SYSTEM_VERSION_GET = 1012;
var INVITE_STREAM_DETAILS = 81;
var MAX_REPLIES = 20;

var texts = VEMO_TEXTS.zh;
var current = 0;   // the Gimbro id of the device shown, 0 for none
var queue = [];    // page messages waiting for the one under way
var busy = false;

function byId(id) { return document.getElementById(id); }
function setText(id, text) { byId(id).textContent = text; }
function show(id, on) { byId(id).classList.toggle("hidden", !on); }
function format(text, value) { return text.replace("%1", String(value)); }

function applyTexts() {
  document.querySelectorAll("[data-text]").forEach(function (element) {
    element.textContent = texts[element.getAttribute("data-text")] || "";
  });
  document.title = texts.title;
}

// One message at a time through the hidden elements; `done` gets the result.
function pageMessage(devId, type, code, status, body, done) {
  queue.push({ devId: devId, type: type, code: code, status: status, body: body, done: done });
  sendNext();
}

function sendNext() {
  if (busy || queue.length === 0) return;
  busy = true;
  var m = queue.shift();
  setText("__DevId__", String(m.devId));
  setText("__MsgType__", m.type);
  setText("__MsgCode__", String(m.code));
  setText("__MsgStatus__", String(m.status));
  setText("__MsgXml__", m.body);
  var button = byId("SaveButton");
  button.addEventListener("hostdone", function handler() {
    button.removeEventListener("hostdone", handler);
    var result = byId("__ActionResult__").textContent;
    busy = false;
    if (m.done) m.done(result);
    sendNext();
  });
  button.click();
}

function deviceMessage(code, body) {
  if (!current) return;
  pageMessage(current, "SYSTEM_CONTROL_MESSAGE", code, 0, body, function (result) {
    setText("status", format(result === "0" ? texts.sent : texts.refused, result));
  });
}

function two(n) { return (n < 10 ? "0" : "") + n; }

// The clock body: local date and time, and 720 minus the zone's bias
// (UTC minus local time, in minutes).
function timeBody(date) {
  var year = String(date.getFullYear());
  while (year.length < 4) year = "0" + year;
  var time = year + two(date.getMonth() + 1) + two(date.getDate()) + " " + two(date.getHours()) + ":" +
             two(date.getMinutes()) + ":" + two(date.getSeconds());
  return "<REQUEST_PARAM  Time=\"" + time + "\"  TimeZone=\"" + (720 - date.getTimezoneOffset()) + "\" />";
}

function askVersion() {
  setText("version", texts.asking);
  deviceMessage(CMD_SYSTEM_VERSION_GET, "");
}

function inviteStream() {
  if (!current) return;
  setText("__InviteVideoId__", String(current));
  setText("__InviteStreamType__", "main");
  setText("__InviteVideoPort__", "");
  setText("__InviteGroupType__", "");
  byId("StartPlay").click();
}

function addReply(text) {
  var list = byId("replies");
  var item = document.createElement("li");
  item.textContent = text;
  list.insertBefore(item, list.firstChild);
  while (list.children.length > MAX_REPLIES) list.removeChild(list.lastChild);
}

// ---- functions the program calls

// Points the page at another device (its Gimbro id, as text).
function ChangeCmdObj(obj, cmdid) {
  var id = parseInt(obj, 10);
  current = isFinite(id) && id > 0 ? id : 0;
  show("device", current !== 0);
  show("choose", current === 0);
  setText("devId", current ? String(current) : "");
  ["address", "videoPort", "loginName", "streamType", "version", "status"].forEach(function (field) {
    setText(field, "");
  });
  byId("replies").textContent = "";
  if (!current) return;
  askVersion();
  inviteStream();
}

// A device's reply: its Gimbro id, the code word (command code in the low
// 24 bits, the result in the high 8) and its text.
function OnAUXResponse(GimbroID, ResponseCode, ResponseString) {
  if (parseInt(GimbroID, 10) !== current) return;
  var word = parseInt(ResponseCode, 10) | 0;
  var code = word & 0xFFFFFF;
  var result = word >> 24;
  var text = String(ResponseString);
  addReply(code + " / " + result + ": " + text);
  if (code !== CMD_SYSTEM_VERSION_GET) return;
  var version = "";
  if (result === 0) {
    var doc = new DOMParser().parseFromString(text, "text/xml");
    var root = doc.documentElement;
    if (root && root.nodeName === "RESPONSE_PARAM") version = root.getAttribute("FileSystemVersion") || "";
  }
  setText("version", version || texts.unknown);
}

// Stream details: address, video port, login name, password and stream type,
// one a line. The password is neither shown nor kept.
function OnInviteEvent(code, XmlData) {
  if (parseInt(code, 10) !== INVITE_STREAM_DETAILS) return;
  var lines = String(XmlData).split("\r\n");
  setText("address", lines[0] || "");
  setText("videoPort", lines[1] || "");
  setText("loginName", lines[2] || "");
  setText("streamType", lines[4] || "");
}

document.addEventListener("DOMContentLoaded", function () {
  applyTexts();
  pageMessage(0, "GET_CONFIG", 0, 0, "LanguageIsEnglish", function (answer) {
    texts = answer === "1" ? VEMO_TEXTS.en : VEMO_TEXTS.zh;
    applyTexts();
  });
  byId("refresh").addEventListener("click", askVersion);
  byId("setClock").addEventListener("click", function () { deviceMessage(CMD_SYSTEM_TIME_SET, timeBody(new Date())); });
  byId("restart").addEventListener("click", function () { show("confirmRestart", true); show("cancelRestart", true); });
  byId("cancelRestart").addEventListener("click", function () { show("confirmRestart", false); show("cancelRestart", false); });
  byId("confirmRestart").addEventListener("click", function () {
    show("confirmRestart", false);
    show("cancelRestart", false);
    deviceMessage(CMD_SYSTEM_REBOOT, "");
  });
  byId("invite").addEventListener("click", inviteStream);
});
