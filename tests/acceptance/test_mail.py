"""The preview's "Enviar": the e-mail window filled by keyboard sends the report to a mail server
on loopback; a server that refuses, and one that is down, end in an error box, not a silent
success."""

import email
import os
import socket
import threading

from test_firstrun import activate_id, close_preview, wait_preview
from test_run import start_model_run

MAIL_WINDOW = r"^Enviar relatório via E-mail$"
SENDER = "relatorios@exemplo.com.br"


class SmtpListener:
    """Just enough SMTP on 127.0.0.1 to take messages, or to refuse every recipient. It serves one
    connection at a time in a thread of its own and stops with the case."""

    def __init__(self, refuse=False):
        self.refuse = refuse
        self.messages = []
        self.server = socket.socket()
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(4)
        self.server.settimeout(0.2)
        self.port = self.server.getsockname()[1]
        self.stopping = False
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def stop(self):
        self.stopping = True
        self.thread.join(5)
        self.server.close()

    def _serve(self):
        while not self.stopping:
            try:
                conn, _ = self.server.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            with conn:
                conn.settimeout(30)
                try:
                    self._session(conn.makefile("rb"), conn)
                except (OSError, ValueError):
                    pass

    def _session(self, reader, conn):
        def reply(line):
            conn.sendall(line.encode() + b"\r\n")
        reply("220 loopback ESMTP")
        envelope = {"from": None, "to": []}
        while True:
            line = reader.readline()
            if not line:
                return
            verb = line.decode("latin-1").strip().upper()
            if verb.startswith("EHLO") or verb.startswith("HELO"):
                reply("250-loopback")
                reply("250 8BITMIME")
            elif verb.startswith("MAIL FROM:"):
                envelope = {"from": line.decode().strip()[10:], "to": []}
                reply("250 ok")
            elif verb.startswith("RCPT TO:"):
                if self.refuse:
                    reply("550 mailbox unavailable")
                else:
                    envelope["to"].append(line.decode().strip()[8:])
                    reply("250 ok")
            elif verb == "DATA":
                reply("354 go ahead")
                data = b""
                while True:
                    part = reader.readline()
                    if not part or part == b".\r\n":
                        break
                    data += part[1:] if part.startswith(b"..") else part
                envelope["data"] = data
                self.messages.append(envelope)
                reply("250 queued")
            elif verb == "QUIT":
                reply("221 bye")
                return
            else:
                reply("250 ok")


def mail_ini(port):
    return ("[EMAIL]\nSERVIDOR=127.0.0.1\nPORTA=%d\nSEGURANCA=NENHUMA\nREMETENTE=%s\n"
            % (port, SENDER))


def open_mail_window(s, preview):
    """The preview's "Enviar" button: the last but one of its tool bar, left of "Fechar"."""
    activate_id(s, preview)
    x, y, _, _ = s.desktop.geometry(preview)
    s.desktop.click(x + SEND_BUTTON[0], y + SEND_BUTTON[1])
    return s.app.activate(MAIL_WINDOW)


# The preview's "Enviar" button, client coordinates of its centre at the suite's fonts.
SEND_BUTTON = (976, 17)


def test_a_report_sent_by_mail_arrives_and_failures_are_shown(s):
    app, desk = s.app, s.desktop
    server = SmtpListener()
    refusing = SmtpListener(refuse=True)
    try:
        with open(os.path.join(app.program_dir, "tessary.ini"), "w") as f:
            f.write(mail_ini(server.port))
        start_model_run(s, "clientes.qvx")
        preview = wait_preview(s)
        open_mail_window(s, preview)
        desk.screenshot("mail-window")
        # The recipients' box has the focus; the subject comes filled in with the report's title.
        desk.type("ana@exemplo.com.br; bia@exemplo.com.br")
        desk.key("Return")                          # "&Enviar" is the default button
        desk.wait_window_gone(MAIL_WINDOW)
        desk.wait_for(lambda: server.messages, "a message at the mail server")
        got = server.messages[0]
        s.check_equal(sorted(got["to"]), ["<ana@exemplo.com.br>", "<bia@exemplo.com.br>"],
                      "the envelope's recipients")
        s.check_equal(got["from"], "<%s>" % SENDER, "the envelope's sender")
        message = email.message_from_bytes(got["data"])
        attachments = [p.get_filename() for p in message.walk() if p.get_filename()]
        s.check(len(attachments) == 1, "one attachment: %r" % attachments)
        desk.screenshot("after-send")

        def failed_send(port, what, shot):
            """A send to `port` (typed into the window's own server box) from a fresh send window
            ends in an error box, closed with Enter."""
            open_mail_window(s, preview)
            desk.type("ana@exemplo.com.br")
            set_port(s, port)
            before = set(w for w, _ in desk.windows())
            desk.key("Return")
            error = desk.wait_for(lambda: [w for w, _ in desk.windows() if w not in before],
                                  "the error box of " + what)[0]
            desk.screenshot(shot)
            activate_id(s, error)
            desk.key("Return")

        # The server refuses the recipient: an error box, and the window is gone.
        failed_send(refusing.port, "a refused send", "refused")
        s.check(not refusing.messages, "the refusing server took nothing")

        # The server is down: an error box again.
        down = socket.socket()
        down.bind(("127.0.0.1", 0))
        dead_port = down.getsockname()[1]
        down.close()
        failed_send(dead_port, "a send to a server that is down", "down")
        # Esc in the window sends nothing.
        open_mail_window(s, preview)
        desk.key("Escape")
        desk.wait_window_gone(MAIL_WINDOW)
        s.check_equal(len(server.messages), 1, "messages after the failures and Esc")
        close_preview(s, preview)
        app.close_report()
        s.check_equal(app.wait_exit(timeout=60), 0, "exit status")
    finally:
        server.stop()
        refusing.stop()


# The centre of the window's "Porta" box, in its client coordinates.
PORT_BOX = (372, 285)


def set_port(s, port):
    """Types a port into the window's "Porta" box."""
    x, y, _, _ = s.desktop.geometry(s.app.wait_window(MAIL_WINDOW))
    s.desktop.click(x + PORT_BOX[0], y + PORT_BOX[1])
    s.desktop.key("ctrl+a")
    s.desktop.type(str(port))
