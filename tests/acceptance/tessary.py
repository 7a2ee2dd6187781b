"""The real `tessary` program on a private copy of the demo database, under a Desktop.

Each case gets its own program folder (the executable hard-linked or copied, so that the program
reads the connection properties, users and ini file of this case only), its own HOME and its own
copy of the demo database and reports folder. Results come back through what the program writes:
report files read with `tessary-stream`, and window titles."""

import os
import re
import shutil
import subprocess

from desktop import CaseFailure, DEFAULT_TIMEOUT, SCREEN

# The main window's title changes: one of the product's captions, or the open report's path when
# the browser opened it; it is found once at start.
MAIN_WINDOW = r"^(Tessary Report Tool - |Tessary - |Tessary$|/)"
# Every window's title is its caption as the program sets it, with nothing appended.
PROPERTY_EDITOR = r"^Editor de Propriedades"
# Qt's own dialogs speak the interface language (Portuguese here) through the catalogs Qt ships.
SAVE_DIALOG = r"^Salvar como$"
OPEN_DIALOG = r"^Abrir$"
FONT_DIALOG = r"^Selecionar fonte$"

# Where things are inside the main window's client area, at the suite's screen size with the
# fonts scripts/setup.sh installs. Measured once from a screenshot; a case that places a control
# checks the saved Left and Top, so a layout change fails loudly instead of clicking beside.
FORM_CLIENT = (4, 108)          # the report form's client origin (the MDI child, maximised)
TOOLBAR = (0, 17)               # the panel of the six speed buttons left of the palette
TOOLBAR_BUTTONS = {             # left, top of each 28 x 28 button on that panel
    "novo": (2, 2), "fechar": (32, 2), "salvar": (62, 2),
    "propriedades": (2, 32), "executa": (32, 32), "para": (62, 32),
}
PALETTE_TAB_Y = 31
PALETTE_TABS = {                # the centre of each tab's caption
    "Padrão": 128, "Adicional": 200, "Win32": 271, "Dados Acesso": 355,
    "Dados Controle": 467, "Quarvelin": 567, "Fortes Report": 661,
    "Scripter Studio": 771, "Dialogos": 866,
}
PALETTE_PAGE = (96, 45)         # origin of a tab's page; button i is at 2 + 28 i, 2, 28 x 28
# The first row of the property grid, below the editor's tabs and component list.
PROPERTY_GRID_FIRST_ROW = 80
# Where the property editor is moved at start, out of the report page's way.
PROPERTY_EDITOR_PLACE = (200, 540)


class Tessary:
    PROPERTY_EDITOR = PROPERTY_EDITOR
    def __init__(self, desktop, build_dir, workdir):
        self.desktop = desktop
        self.build_dir = build_dir
        self.workdir = workdir
        self.program_dir = os.path.join(workdir, "program")
        self.home = os.path.join(workdir, "home")
        self.demo_dir = os.path.join(workdir, "demo")
        self.reports_dir = os.path.join(self.demo_dir, "relatorios")
        self.proc = None
        self.main_wid = None
        self._log = None
        # The part of the report form scrolled out of view at the top left (see find_form_scroll).
        self.form_scroll = (0, 0)

    # --- setting up -----------------------------------------------------------------------------

    def prepare(self, ini_text=None):
        """Lays out the program folder, HOME and the demo copy; ini_text becomes tessary.ini."""
        app_dir = os.path.join(self.build_dir, "src", "app")
        built_demo = os.path.join(self.build_dir, "demo")
        os.makedirs(self.program_dir)
        os.makedirs(self.home)
        exe = os.path.join(self.program_dir, "tessary")
        try:
            os.link(os.path.join(app_dir, "tessary"), exe)
        except OSError:
            shutil.copy2(os.path.join(app_dir, "tessary"), exe)
        os.symlink(os.path.join(app_dir, "Modelos"), os.path.join(self.program_dir, "Modelos"))
        for name in os.listdir(app_dir):
            if name.endswith(".lng"):
                os.symlink(os.path.join(app_dir, name), os.path.join(self.program_dir, name))
        shutil.copytree(built_demo, self.demo_dir)
        for name in ("tessary.dat", "tessary.cds", "parametros.cds"):
            shutil.copy2(os.path.join(built_demo, name), self.program_dir)
        if ini_text is not None:
            with open(os.path.join(self.program_dir, "tessary.ini"), "w") as f:
                f.write(ini_text)

    def demo_arguments(self):
        """The seven connection arguments of scripts/run.sh: a new report opens at once."""
        database = os.path.join(self.demo_dir, "tessary-demo.db").replace(" ", "@")
        return [database, "X", "X", "X", self.reports_dir, "X", "sqlite-3"]

    def start(self, arguments=None, wait_for=PROPERTY_EDITOR):
        """Starts the program (the demo start unless arguments are given) and waits for a window."""
        self.main_wid = None
        argv = [os.path.join(self.program_dir, "tessary")]
        argv += self.demo_arguments() if arguments is None else arguments
        env = self.desktop.env(QT_QPA_PLATFORM="xcb", HOME=self.home,
                               XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                               XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                               XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                               XDG_RUNTIME_DIR=self._runtime_dir())
        self._log = open(os.path.join(self.workdir, "tessary.log"), "w")
        self.proc = subprocess.Popen(argv, cwd=self.workdir, env=env, stdout=self._log,
                                     stderr=subprocess.STDOUT)
        if wait_for:
            self.wait_window(wait_for)
        if wait_for == PROPERTY_EDITOR:
            self.main_wid = self.wait_window(MAIN_WINDOW)
            self.move_property_editor()
        return self

    def move_property_editor(self, place=PROPERTY_EDITOR_PLACE):
        wid = self.wait_window(PROPERTY_EDITOR)
        self.desktop.xdo("windowmove", "--sync", wid, *place, check=False)
        # The place is the frame's; the client area lies inside it, below the title bar.
        def moved():
            x, y, _, _ = self.desktop.geometry(wid)
            return abs(x - place[0]) <= 4 and 0 <= y - place[1] <= 40
        self.desktop.wait_for(moved, "the property editor to move to %r" % (place,))

    def _runtime_dir(self):
        path = os.path.join(self.workdir, "runtime")
        os.makedirs(path, mode=0o700, exist_ok=True)
        return path

    def wait_window(self, pattern, timeout=DEFAULT_TIMEOUT):
        """Waits for a window, failing at once (with its exit status) when the program ends."""
        def look():
            if self.proc.poll() is not None:
                raise CaseFailure("tessary ended with status %d while waiting for /%s/"
                                  % (self.proc.returncode, pattern))
            return self.desktop.windows(pattern)
        return self.desktop.wait_for(look, "a window titled /%s/" % pattern, timeout)[0][0]

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the program to end and returns its exit status."""
        self.desktop.wait_for(lambda: self.proc.poll() is not None, "tessary to end", timeout)
        return self.proc.returncode

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self._log:
            self._log.close()

    # --- the main window ----------------------------------------------------------------------

    def main_window(self):
        if self.main_wid is None:
            self.main_wid = self.wait_window(MAIN_WINDOW)
        return self.main_wid

    def main_title(self):
        return self.desktop.xdo("getwindowname", self.main_window(), check=False).rstrip("\n")

    def activate(self, pattern=None):
        """Gives a window (the main window when pattern is None) the focus and waits for it."""
        wid = self.main_window() if pattern is None else self.wait_window(pattern)
        self.desktop.xdo("windowactivate", "--sync", wid, check=False)
        self.desktop.wait_for(lambda: self.desktop.xdo("getactivewindow", check=False).strip()
                              == str(wid), "window %s to take the focus" % (pattern or "main"))
        return wid

    def main_origin(self):
        x, y, _, _ = self.desktop.geometry(self.main_window())
        return x, y

    def form_point(self, x, y):
        """The screen point of (x, y) in the report form's client coordinates (Left, Top), as far
        as the form is scrolled (form_scroll)."""
        ox, oy = self.main_origin()
        return (ox + FORM_CLIENT[0] + x - self.form_scroll[0],
                oy + FORM_CLIENT[1] + y - self.form_scroll[1])

    def scroll_form(self, notches, at=(1150, 400)):
        """Turns the mouse wheel over the report form (at a form point nothing covers), down for
        positive notches; form_scroll is then unknown until find_form_scroll measures it."""
        self.desktop.move(*self.form_point(*at))
        button = 5 if notches > 0 else 4
        for _ in range(abs(notches)):
            self.desktop.xdo("click", button)

    def find_form_scroll(self, column, top, colour, what):
        """Measures how far the form is scrolled down: the first row of the screen, in the form's
        column `column`, that shows `colour` is the top of a control whose first row of that
        colour lies at form y `top` when unscrolled. Sets and returns form_scroll."""
        self.form_scroll = (0, 0)
        x, _ = self.form_point(column, 0)
        _, first = self.form_point(0, 0)
        def look():
            pixel = self.desktop.pixels("scrolled")
            for y in range(first, SCREEN[1]):
                if pixel(x, y) == colour:
                    return y
            return None
        y = self.desktop.wait_for(look, "%s in view" % what, timeout=10)
        self.form_scroll = (0, self.form_point(0, top)[1] - y)
        return self.form_scroll

    def toolbar_button(self, name):
        ox, oy = self.main_origin()
        left, top = TOOLBAR_BUTTONS[name]
        return ox + TOOLBAR[0] + left + 14, oy + TOOLBAR[1] + top + 14

    def click_toolbar(self, name):
        self.desktop.click(*self.toolbar_button(name))

    def palette_button(self, tab, index):
        """Clicks the palette tab and returns the centre of its button index (0 is Cursor)."""
        ox, oy = self.main_origin()
        self.desktop.click(ox + PALETTE_TABS[tab], oy + PALETTE_TAB_Y)
        return ox + PALETTE_PAGE[0] + 2 + 28 * index + 14, oy + PALETTE_PAGE[1] + 16

    def place(self, tab, index, x, y):
        """Places the palette's component (tab, button index) with a click at form point (x, y)."""
        self.desktop.click(*self.palette_button(tab, index))
        self.desktop.click(*self.form_point(x, y))

    # --- the property editor ---------------------------------------------------------------

    def property_editor(self):
        return self.desktop.geometry(self.wait_window(PROPERTY_EDITOR))

    def set_property(self, name, value):
        """Types a value into the property editor's row `name` of the component it shows: the
        grid finds a row by its typed name (as any list does), the row's value cell is clicked
        and the new value typed and entered."""
        x, y, width, _ = self.property_editor()
        self.desktop.click(x + 40, y + PROPERTY_GRID_FIRST_ROW)
        self.desktop.type(name)
        row = self.highlighted_grid_row()
        self.desktop.click(x + width - 60, row)
        self.desktop.key("ctrl+a")
        self.desktop.type(value)
        self.desktop.key("Return")

    def highlighted_grid_row(self):
        """The screen y of the middle of the property grid's highlighted (current) row."""
        x, y, _, height = self.property_editor()
        def find():
            look = self.desktop.pixels("grid")
            rows = [yy for yy in range(y + PROPERTY_GRID_FIRST_ROW - 10, y + height - 30)
                    if _is_highlight(look(x + 30, yy))]
            return (rows[0] + rows[-1]) // 2 if rows else None
        return self.desktop.wait_for(find, "a highlighted row in the property grid", timeout=10)

    def menu(self, *path):
        """Opens a menu of the main window by its Alt accelerators: menu("a", "v") is
        Arquivo > Salvar Relatório."""
        self.activate()
        before = self.desktop.visible_ids()
        self.desktop.key("alt+" + path[0])
        # The next letter is for the menu: it waits until the menu is on screen.
        self.desktop.wait_for(lambda: self.desktop.visible_ids() - before, "the menu to open")
        for letter in path[1:]:
            self.desktop.key(letter)

    # --- dialogs --------------------------------------------------------------------------------

    def save(self, path):
        """The toolbar's "Salvar Relatório" on a report that has a file; waits for the write."""
        before = os.path.getmtime(path) if os.path.exists(path) else None
        self.activate()
        self.click_toolbar("salvar")
        self.desktop.wait_for(lambda: os.path.exists(path) and os.path.getmtime(path) != before,
                              "the report to be written to %s" % path)

    def save_as(self, path):
        """Arquivo > Salvar Relatório Como..., answered with path; waits for the file."""
        before = os.path.getmtime(path) if os.path.exists(path) else None
        self.menu("a", "c")
        self.answer_save_dialog(path, before)

    def answer_save_dialog(self, path, before=None):
        self.activate(SAVE_DIALOG)
        self.desktop.key("ctrl+a")
        self.desktop.type(path)
        self.desktop.key("Return")
        self.desktop.wait_window_gone(SAVE_DIALOG)
        self.desktop.wait_for(lambda: os.path.exists(path) and os.path.getmtime(path) != before,
                              "the report to be written to %s" % path)

    def close_report(self):
        """The toolbar's "Fechar Relatório"."""
        self.activate()
        self.click_toolbar("fechar")

    # --- reading what the program wrote ---------------------------------------------------------

    def wait_file(self, path, timeout=DEFAULT_TIMEOUT):
        self.desktop.wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0,
                              "the file %s" % path, timeout)

    def read_report(self, path):
        """The report file in its text form, parsed: see ReportText."""
        out = path + ".txt"
        tool = os.path.join(self.build_dir, "src", "app", "tessary-stream")
        proc = subprocess.run([tool, "totext", path, out], capture_output=True, text=True)
        if proc.returncode != 0:
            raise CaseFailure("tessary-stream could not read %s: %s" % (path, proc.stderr.strip()))
        with open(out, encoding="utf-8", errors="replace") as f:
            return ReportText(f.read())


def _is_highlight(rgb):
    """The selection colour of the style in use: a saturated blue."""
    r, g, b = rgb
    return b > 150 and b - r > 80


class ReportText:
    """The text form of a report stream: every object by name with its class, parent object and
    its simple properties as written (numbers as int, the rest as the text after "= ")."""

    _OBJECT = re.compile(r"^\s*(object|inherited|inline)\s+(?:(\w+)\s*:\s*)?(\w+)")
    # A value that goes on over further lines (a list, a long text) keeps only its first line.
    _PROPERTY = re.compile(r"^\s*([\w.]+) =\s?(.*)$")

    def __init__(self, text):
        self.text = text
        self.objects = {}
        self.order = []
        stack = []
        for line in text.splitlines():
            m = self._OBJECT.match(line)
            if m:
                name = m.group(2) or ""
                obj = {"class": m.group(3), "parent": stack[-1] if stack else None, "props": {}}
                self.objects[name] = obj
                self.order.append(name)
                stack.append(name)
            elif line.strip() == "end":
                if stack:
                    stack.pop()
            elif self._PROPERTY.match(line) and stack:
                key, value = self._PROPERTY.match(line).groups()
                try:
                    value = int(value)
                except ValueError:
                    pass
                self.objects[stack[-1]]["props"][key] = value

    def has(self, name):
        return name in self.objects

    def prop(self, name, key, default=None):
        if name not in self.objects:
            raise CaseFailure("the saved report has no object %s; it has %s"
                              % (name, ", ".join(self.order)))
        return self.objects[name]["props"].get(key, default)

    def bounds(self, name, default_size=(None, None)):
        """Left, Top, Width, Height; a size equal to the class's default is not written, so
        default_size stands in for it."""
        return (self.prop(name, "Left"), self.prop(name, "Top"),
                self.prop(name, "Width", default_size[0]), self.prop(name, "Height", default_size[1]))

    def names_of_class(self, cls):
        return [n for n in self.order if self.objects[n]["class"] == cls]
