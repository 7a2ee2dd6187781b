"""The scheduler window with real input, under a real systemd user manager: Esc gives up the
new-task wizard and closes the window; a task made through the wizard is listed, its schedule
changed through "Propriedades" > "Schedule" > "Edit..." (Esc gives up either dialog), and
"Excluir" deletes it after its question (Esc there keeps it)."""

import json
import os
import time

from desktop import CaseFailure
from tessary import _is_highlight
from test_scheduling import (AGENDA, DAILY, NEXT, link_the_agent, open_the_wizard, scheduler_setup,
                             start_on_the_browser, systemctl, tessary_units)

# The question box has the application's title (the main window's own changes once a report was
# scheduled).
QUESTION = r"^Tessary Report Tool"
PROPERTIES = r" Properties$"
WIZARD_WIDTH = 520
# Inside the scheduler window's client area: the toolbar's buttons and the list's first row.
DELETE = (137, 14)
PROPERTIES_BUTTON = (227, 14)
FIRST_TASK = (48, 77)
# Inside the properties dialog: the "Schedule" tab, its "Edit..." and "OK"; inside the schedule
# dialog (of the same size and place): the days edit and "OK".
SCHEDULE_TAB = (91, 13)
EDIT = (503, 109)
OK = (241, 380)
DAYS = (136, 115)
SCHEDULE_OK = (401, 380)
# In the wizard's client area, "Quando me logar" (the sixth kind); in the scheduler window's, a
# point of the list below every task, and the first task's large icon (where the report view has
# its column titles).
LOGON = (DAILY[0], DAILY[1] + 5 * 26)
EMPTY_LIST = (300, 300)
TASK_ICON = (48, 64)


def stored_task(units):
    """The task as the service file keeps it."""
    service = [n for n in tessary_units(units) if n.endswith(".service")][0]
    with open(os.path.join(units, service), encoding="utf-8") as f:
        for line in f:
            if line.startswith("X-Tessary-Task="):
                return json.loads(line[len("X-Tessary-Task="):])
    return None


def test_a_task_is_made_listed_edited_and_deleted_in_the_scheduler_window(s):
    app, desktop = s.app, s.desktop
    with scheduler_setup(s) as (runtime, _):
        link_the_agent(app)
        units = os.path.join(app.home, ".config", "systemd", "user")
        start_on_the_browser(s)

        def schedule():
            """"&Agendar" on the browser's first file; answers the wizard's client origin."""
            return desktop.geometry(open_the_wizard(s))[:2]

        def click_in(origin, point):
            desktop.click(origin[0] + point[0], origin[1] + point[1])

        def choose_first_task(origin):
            """Clicks the list's first row until it shows selected (a click that only activates
            the window selects nothing); the clicks are apart, so none is a double click."""
            x, y = origin[0] + FIRST_TASK[0], origin[1] + FIRST_TASK[1]
            for _ in range(5):
                desktop.click(x, y)
                deadline = time.monotonic() + 2
                while time.monotonic() < deadline:
                    if _is_highlight(desktop.pixels("row")(x + 40, y)):
                        return
                    time.sleep(0.1)
            raise CaseFailure("the first task does not show selected")

        # Esc gives up the wizard: nothing is stored, and the scheduler window follows; Esc closes
        # that too.
        def agenda_window():
            """The scheduler window (the wizard has its title too, but is narrower)."""
            return desktop.wait_for(lambda: [w for w, _ in desktop.windows(AGENDA)
                                             if desktop.geometry(w)[2] > WIZARD_WIDTH],
                                    "the scheduler window")[0]

        schedule()
        desktop.key("Escape")
        agenda_window()
        s.check_equal(tessary_units(units), [], "units after the wizard was given up")
        app.activate(AGENDA)
        desktop.key("Escape")
        desktop.wait_window_gone(AGENDA)

        # Through the wizard: every day from today, at the time it shows.
        wizard = schedule()

        def click_next():
            click_in(wizard, NEXT)
            time.sleep(0.5)  # the next button follows the page's contents on a timer

        click_next()  # "Página Inicial"
        click_next()  # "Custom Data"
        click_in(wizard, DAILY)
        time.sleep(0.5)
        click_next()  # "Task Name"
        click_next()  # "Trigger Details"
        click_next()  # "&Finalizar"
        desktop.wait_for(lambda: len(tessary_units(units)) == 2, "the task's units in " + units)
        s.check_equal(stored_task(units)["daysInterval"], 1, "the new task's days")
        timer = [n for n in tessary_units(units) if n.endswith(".timer")][0]

        # The scheduler window lists it; its schedule becomes every 3 days.
        wid = agenda_window()
        desktop.xdo("windowactivate", "--sync", wid, check=False)
        agenda = desktop.geometry(wid)[:2]
        choose_first_task(agenda)
        click_in(agenda, PROPERTIES_BUTTON)
        app.activate(PROPERTIES)
        desktop.key("Escape")
        desktop.wait_window_gone(PROPERTIES)
        app.activate(AGENDA)
        click_in(agenda, PROPERTIES_BUTTON)
        properties = desktop.geometry(app.activate(PROPERTIES))[:2]
        click_in(properties, SCHEDULE_TAB)
        click_in(properties, EDIT)
        desktop.wait_for(lambda: len(desktop.windows(PROPERTIES)) == 2, "the schedule dialog")
        desktop.screenshot("schedule-dialog")
        desktop.key("Escape")
        desktop.wait_for(lambda: len(desktop.windows(PROPERTIES)) == 1, "Esc to close the schedule dialog")
        click_in(properties, EDIT)
        desktop.wait_for(lambda: len(desktop.windows(PROPERTIES)) == 2, "the schedule dialog again")
        click_in(properties, DAYS)
        desktop.key("ctrl+a")
        desktop.type("x3y")                    # the letters are refused as they are typed
        click_in(properties, SCHEDULE_OK)
        desktop.wait_for(lambda: len(desktop.windows(PROPERTIES)) == 1, "the schedule dialog to close")
        before = os.path.getmtime(os.path.join(units, timer))
        click_in(properties, OK)
        desktop.wait_window_gone(PROPERTIES)
        desktop.wait_for(lambda: os.path.getmtime(os.path.join(units, timer)) != before, "the timer rewritten")
        s.check_equal(stored_task(units)["daysInterval"], 3, "the days after the edit")
        # Saving a changed schedule is no run.
        shown = systemctl(app, runtime, "show", "-p", "LastTriggerUSec", "--", timer).strip()
        s.check(shown in ("LastTriggerUSec=", "LastTriggerUSec=n/a"), "no run after the edit: " + shown)
        desktop.screenshot("edited")

        # "Excluir": Esc on the question keeps the task, "Sim" (the default) deletes it.
        app.activate(AGENDA)
        choose_first_task(agenda)
        click_in(agenda, DELETE)
        app.activate(QUESTION)
        desktop.key("Escape")
        desktop.wait_window_gone(QUESTION)
        s.check_equal(len(tessary_units(units)), 2, "units after Esc on the question")
        app.activate(AGENDA)
        click_in(agenda, DELETE)
        app.activate(QUESTION)
        desktop.key("Return")
        desktop.wait_for(lambda: tessary_units(units) == [], "the task's units to go")

        app.activate(AGENDA)
        desktop.key("Escape")
        desktop.wait_window_gone(AGENDA)
        app.menu("a", "s")
        s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")


def test_the_scheduler_windows_right_click_menus(s):
    """The right click on the list: the view menu ("Icones Grandes" shows the tasks as large
    icons, "Detales" as the report again) and, on a task, the task menu ("Propriedades",
    "Executar", "Excluir")."""
    app, desktop = s.app, s.desktop
    with scheduler_setup(s) as (runtime, generated):
        link_the_agent(app)
        units = os.path.join(app.home, ".config", "systemd", "user")
        start_on_the_browser(s)
        wizard = desktop.geometry(open_the_wizard(s))[:2]

        def click_next():
            desktop.click(wizard[0] + NEXT[0], wizard[1] + NEXT[1])
            time.sleep(0.5)  # the next button follows the page's contents on a timer

        click_next()  # "Página Inicial"
        click_next()  # "Custom Data"
        desktop.click(wizard[0] + LOGON[0], wizard[1] + LOGON[1])
        time.sleep(0.5)
        click_next()  # "Task Name": a logon task has no details
        click_next()  # "&Finalizar"
        desktop.wait_for(lambda: len(tessary_units(units)) == 2, "the task's units in " + units)

        wid = desktop.wait_for(lambda: [w for w, _ in desktop.windows(AGENDA)
                                        if desktop.geometry(w)[2] > WIZARD_WIDTH], "the scheduler window")[0]
        desktop.xdo("windowactivate", "--sync", wid, check=False)
        agenda = desktop.geometry(wid)[:2]

        def menu_at(point, *keys):
            """A right click at a point of the window, then keys for the menu it opens."""
            before = desktop.visible_ids()
            desktop.click(agenda[0] + point[0], agenda[1] + point[1], button=3)
            desktop.wait_for(lambda: desktop.visible_ids() - before, "the menu to open")
            desktop.key(*keys)

        # Below the tasks: the view menu; its first item shows large icons.
        menu_at(EMPTY_LIST, "Down", "Return")
        time.sleep(0.5)
        desktop.screenshot("large-icons")
        # The task's icon stands where the report view has its column titles; a right click on
        # it chooses the task and opens the task menu, whose last item is "Propriedades".
        menu_at(TASK_ICON, "Up", "Return")
        app.activate(PROPERTIES)
        desktop.screenshot("properties-from-menu")
        desktop.key("Escape")
        desktop.wait_window_gone(PROPERTIES)

        # "Executar" starts the agent now: its log says it ran.
        app.activate(AGENDA)
        menu_at(TASK_ICON, "Down", "Return")
        log = os.path.join(generated, "TessaryReportAgente.log")
        desktop.wait_for(lambda: os.path.exists(log) and "Running" in open(log, encoding="utf-8").read(),
                         "the agent's log in " + generated, timeout=60)

        # "Excluir", its question answered "Sim".
        app.activate(AGENDA)
        menu_at(TASK_ICON, "Down", "Down", "Return")
        # The question has the application's title, as the main window has here: the new one.
        desktop.wait_for(lambda: len(desktop.windows(QUESTION)) == 2, "the question")
        desktop.wait_active(QUESTION)
        desktop.key("Return")
        desktop.wait_for(lambda: tessary_units(units) == [], "the task's units to go")

        # "Detales", the fourth item, brings the report view back.
        app.activate(AGENDA)
        menu_at(EMPTY_LIST, "Down", "Down", "Down", "Down", "Return")
        time.sleep(0.5)
        desktop.screenshot("details")
        app.activate(AGENDA)
        desktop.key("Escape")
        desktop.wait_window_gone(AGENDA)
        app.menu("a", "s")
        s.check_equal(app.wait_exit(), 0, "exit status after Arquivo > Sair")
