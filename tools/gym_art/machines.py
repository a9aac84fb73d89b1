# Machines, props, the gym background and the scene template.
from svg import *
from people import ROOT, ATLAS, node, sprite, compact, PPU

METAL, METAL_D, TEAL, TEAL_S, CORAL, ORANGE, ORANGE_S = "#B9C3D3", "#6E7A90", "#2EC4B6", "#1F9A8F", "#FF5A5F", "#FF9F1C", "#E07B00"
# The camera keeps every machine between the panels: from 0.12 units under the feet (just above the
# upgrade panel) to 2 units over them (just under the day and weight panels).
CAM_Y, CAM_SIZE = 0.15, 3.2
# The backdrop covers the camera's view of the 1080x1920 screen; FLOOR_Y is where wall meets floor.
HH = CAM_SIZE
HW = CAM_SIZE * 1080 / 1920
FLOOR_Y = 0.3
BUNTING_Y = 2.95  # the bunting hangs behind the energy header
# Windows wider or taller than the screen show more gym: wall and floor go on beside the backdrop
# (WING_W units each side) and floor below it (LOW_H units); above it the camera's wall colour.
WING_W, LOW_H = 5.6, 1.6
MIST, CLOUD, INK_SOFT, GOLD = "#DCE3EF", "#F4F6FB", "#5B6785", "#FFC629"

class Canvas:
    """World-unit drawing on a sprite canvas: (cx, cy) world centre, w x h world size."""
    def __init__(self, w, h, cx=0.0, cy=0.0):
        self.w, self.h, self.cx, self.cy = w, h, cx, cy
        self.items = []
    def X(self, x): return round((x - self.cx + self.w / 2) * S, 1)
    def Y(self, y): return round((self.cy + self.h / 2 - y) * S, 1)
    def L(self, v): return round(v * S, 1)
    def rect(self, x0, y0, x1, y1, fill, r=0.02, stroke=INK, sw=W, extra=""):
        self.items.append(f'<rect x="{self.X(x0)}" y="{self.Y(y1)}" width="{self.L(x1-x0)}" height="{self.L(y1-y0)}" '
                          f'rx="{self.L(r)}" {st(fill, stroke, sw)}{extra}/>')
    def ellipse(self, x, y, rx, ry, fill, stroke=INK, sw=W, extra=""):
        self.items.append(f'<ellipse cx="{self.X(x)}" cy="{self.Y(y)}" rx="{self.L(rx)}" ry="{self.L(ry)}" {st(fill, stroke, sw)}{extra}/>')
    def poly(self, pts, fill, stroke=INK, sw=W, extra=""):
        p = " ".join(f"{self.X(x)},{self.Y(y)}" for x, y in pts)
        self.items.append(f'<polygon points="{p}" {st(fill, stroke, sw)}{extra}/>')
    def line(self, x0, y0, x1, y1, color, sw, extra=""):
        self.items.append(f'<line x1="{self.X(x0)}" y1="{self.Y(y0)}" x2="{self.X(x1)}" y2="{self.Y(y1)}" stroke="{color}" '
                          f'stroke-width="{sw}" stroke-linecap="round"{extra}/>')
    def path(self, d, attrs):
        self.items.append(f'<path d="{d}" {attrs}/>')
    def svg(self):
        return svg(self.L(self.w), self.L(self.h), self.items)

def save(name, canvas):
    write(f"{ATLAS}/{name}.svg", canvas.svg())

def treadmill():
    c = Canvas(1.16, 1.36, 0, 0.7)
    for s in (-1, 1):
        c.rect(s * 0.46 - 0.03, 0.04, s * 0.46 + 0.03, 1.12, METAL)
        c.rect(min(s * 0.46, s * 0.3) - 0.02, 0.95, max(s * 0.46, s * 0.3) + 0.02, 0.99, METAL_D, r=0.02, sw=4)
    c.rect(-0.4, 1.08, 0.4, 1.3, METAL_D, r=0.05)
    c.rect(-0.3, 1.12, 0.3, 1.26, "#2E3A59", r=0.03, stroke=None)
    for i, col in enumerate((TEAL, TEAL, GOLD, CORAL)):
        c.rect(-0.24 + i * 0.13, 1.15, -0.15 + i * 0.13, 1.15 + 0.03 + i * 0.02, col, r=0.012, stroke=None)
    save("treadmill_back", c)
    d = Canvas(1.16, 0.24, 0, 0.0)
    d.rect(-0.52, -0.11, 0.52, 0.02, METAL, r=0.05)
    d.rect(-0.5, -0.095, 0.5, -0.05, METAL_D, r=0.025, stroke=None)
    d.poly([(-0.38, 0.1), (0.38, 0.1), (0.46, 0.02), (-0.46, 0.02)], INK_SOFT)
    for y in (0.045, 0.075):
        d.line(-0.36 - (0.1 - y), y, 0.36 + (0.1 - y), y, MIST, 3, ' opacity="0.7"')
    d.ellipse(-0.5, -0.04, 0.05, 0.055, METAL_D, sw=4)
    d.ellipse(0.5, -0.04, 0.05, 0.055, METAL_D, sw=4)
    save("treadmill_deck", d)

def thin_waist():
    c = Canvas(1.16, 1.5, 0, 0.72)
    c.rect(-0.14, -0.01, 0.14, 0.05, METAL_D, r=0.03)
    c.rect(-0.035, 0.02, 0.035, 1.28, METAL)
    c.rect(-0.48, 1.23, 0.48, 1.3, METAL)
    for s in (-1, 1):
        c.rect(s * 0.46 - 0.035, 1.14, s * 0.46 + 0.035, 1.4, CORAL, r=0.035)
    c.ellipse(0, 1.265, 0.06, 0.06, ORANGE, sw=4)
    save("thinwaist_back", c)
    d = Canvas(0.7, 0.18, 0, -0.03)
    d.ellipse(0, -0.045, 0.3, 0.06, TEAL_S)
    d.ellipse(0, -0.02, 0.3, 0.07, TEAL)
    d.ellipse(0, -0.02, 0.2, 0.04, "#5FD8CC", stroke=None)
    save("thinwaist_disc", d)

def stepper():
    c = Canvas(0.72, 0.18, 0, -0.03)
    for s in (-1, 1):
        c.rect(s * 0.12 - 0.025, -0.06, s * 0.12 + 0.025, 0.02, METAL, r=0.012, sw=4)
    c.rect(-0.32, -0.11, 0.32, -0.03, METAL_D, r=0.04)
    c.rect(-0.28, -0.085, 0.28, -0.06, INK_SOFT, r=0.012, stroke=None)
    save("stepper_base", c)
    p = Canvas(0.24, 0.1, 0, 0)
    p.rect(-0.1, -0.03, 0.1, 0.03, ORANGE, r=0.03)
    p.rect(-0.08, 0.0, 0.08, 0.015, "#FFC46B", r=0.008, stroke=None)
    save("stepper_pedal", p)

def props():
    d = Canvas(0.3, 0.12)
    d.rect(-0.1, -0.015, 0.1, 0.015, METAL_D, r=0.015, sw=4)
    for s in (-1, 1):
        d.rect(s * 0.1 - 0.03, -0.045, s * 0.1 + 0.03, 0.045, CORAL, r=0.02, sw=4)
        d.rect(s * 0.135 - 0.012, -0.03, s * 0.135 + 0.012, 0.03, CORAL, r=0.01, sw=4)
    save("dumbbell", d)
    r = Canvas(1.1, 0.95, 0, 0.45)
    arc = (f"M {r.X(-0.5)} {r.Y(0)} C {r.X(-0.5)} {r.Y(0.62)}, {r.X(-0.25)} {r.Y(0.9)}, {r.X(0)} {r.Y(0.9)} "
           f"C {r.X(0.25)} {r.Y(0.9)}, {r.X(0.5)} {r.Y(0.62)}, {r.X(0.5)} {r.Y(0)}")
    r.path(arc, f'fill="none" stroke="{INK}" stroke-width="10" stroke-linecap="round"')
    r.path(arc, f'fill="none" stroke="{ORANGE}" stroke-width="5" stroke-linecap="round"')
    save("rope", r)
    f = Canvas(1.5, 2.0, 0, 0.99)
    f.rect(-0.56, 0.0, 0.56, 0.06, METAL_D, r=0.03)
    for s in (-1, 1):
        f.rect(s * 0.66 - 0.04, 0.01, s * 0.66 + 0.04, 1.92, METAL)
    f.rect(-0.16, 0.05, 0.16, 0.6, MIST, r=0.02, sw=4)
    for i in range(5):
        f.rect(-0.13, 0.08 + i * 0.1, 0.13, 0.15 + i * 0.1, METAL_D, r=0.015, sw=3)
    save("pulley_frame", f)
    h = Canvas(1.52, 0.16, 0, 0)
    h.rect(-0.72, -0.03, 0.72, 0.06, METAL_D, r=0.03)
    for s in (-1, 1):
        h.ellipse(s * 0.5, -0.035, 0.035, 0.035, METAL, sw=4)
        h.ellipse(s * 0.5, -0.035, 0.012, 0.012, INK, stroke=None)
    h.rect(-0.5, 0.0, 0.5, 0.035, ORANGE, r=0.017, stroke=None)
    save("pulley_housing", h)
    k = Canvas(1.1, 1.02, 0, 0.5)
    for s in (-1, 1):
        k.line(s * 0.5, 0.0, s * 0.5, 1.0, INK, 5)
    save("pulley_cables", k)
    b = Canvas(1.3, 0.16)
    b.rect(-0.58, -0.02, 0.58, 0.02, METAL_D, r=0.02, sw=4)
    for s in (-1, 1):
        b.rect(min(s * 0.34, s * 0.52), -0.03, max(s * 0.34, s * 0.52), 0.03, INK_SOFT, r=0.03, sw=4)
        b.ellipse(s * 0.5, 0.0, 0.035, 0.035, METAL, sw=4)
    save("pulley_bar", b)
    sh = Canvas(0.7, 0.12)
    sh.ellipse(0, 0, 0.32, 0.045, INK, stroke=None, extra=' opacity="0.16"')
    save("shadow", sh)
    write(f"{ATLAS}/sweat.svg", svg(32, 32, [
        f'<path d="M16 2 C21 11 27 17 27 22 A11 11 0 0 1 5 22 C5 17 11 11 16 2 Z" fill="#7FD4F5" stroke="{INK}" stroke-width="3" stroke-linejoin="round"/>',
        '<ellipse cx="12" cy="21" rx="2.5" ry="4" fill="#FFFFFF"/>']))

def background():
    c = Canvas(2 * HW, 2 * HH, 0, CAM_Y)
    top, floor_y, bottom = CAM_Y + HH, FLOOR_Y, CAM_Y - HH
    c.rect(-HW, floor_y, HW, top, "#EAF2FF", r=0, stroke=None)
    c.rect(-HW, floor_y, HW, floor_y + 0.45, "#D3E3FA", r=0, stroke=None)
    c.rect(-HW, floor_y + 0.45, HW, floor_y + 0.49, "#FFFFFF", r=0, stroke=None)
    c.rect(-HW, BUNTING_Y, HW, BUNTING_Y + 0.09, "#D3E3FA", r=0, stroke=None)
    # floor boards running towards the wall
    c.rect(-HW, bottom, HW, floor_y, "#C7D3E6", r=0, stroke=None)
    y, gap = floor_y - 0.06, 0.09
    while y > bottom:
        c.line(-HW, y, HW, y, "#AEBFD8", 4)
        gap *= 1.45
        y -= gap
    for x in (-1.2, -0.6, 0.0, 0.6, 1.2):
        c.line(x * 0.55, floor_y, x * 2.2, bottom + 1.2, "#AEBFD8", 3)
    c.rect(-HW, floor_y - 0.02, HW, floor_y + 0.02, "#AEBFD8", r=0, stroke=None)
    c.ellipse(0, 0.02, 0.9, 0.16, "#2EC4B6", stroke=None, extra=' opacity="0.35"')
    # window with sky
    c.rect(-1.4, 0.95, -0.8, 1.62, "#FFFFFF", r=0.06)
    c.rect(-1.34, 1.01, -0.86, 1.56, "#BDE3FF", r=0.03, stroke=None)
    c.ellipse(-1.02, 1.4, 0.09, 0.04, "#FFFFFF", stroke=None)
    c.ellipse(-0.95, 1.42, 0.06, 0.045, "#FFFFFF", stroke=None)
    c.rect(-1.125, 1.01, -1.075, 1.56, "#FFFFFF", r=0, stroke=None)
    c.rect(-1.34, 1.27, -0.86, 1.31, "#FFFFFF", r=0, stroke=None)
    # clock
    c.ellipse(1.02, 1.66, 0.15, 0.15, "#FFFFFF")
    c.line(1.02, 1.66, 1.02, 1.76, INK, 5)
    c.line(1.02, 1.66, 1.09, 1.62, INK, 5)
    c.ellipse(1.02, 1.66, 0.02, 0.02, CORAL, stroke=None)
    # rack with small dumbbells
    c.rect(0.66, 1.18, 1.32, 1.24, METAL, r=0.02, sw=4)
    for i, col in enumerate((CORAL, TEAL, ORANGE)):
        x = 0.78 + i * 0.21
        c.rect(x - 0.06, 1.26, x + 0.06, 1.28, METAL_D, r=0.01, stroke=None)
        c.rect(x - 0.085, 1.24, x - 0.045, 1.31, col, r=0.015, sw=4)
        c.rect(x + 0.045, 1.24, x + 0.085, 1.31, col, r=0.015, sw=4)
    # bunting
    xs = [-HW + i * 0.2 for i in range(19)]
    cols = (CORAL, GOLD, TEAL, "#9B5DE5", ORANGE)
    for i, x in enumerate(xs[:-1]):
        c.poly([(x + 0.02, BUNTING_Y), (x + 0.18, BUNTING_Y), (x + 0.1, BUNTING_Y - 0.17)], cols[i % len(cols)], sw=4)
    # plant
    c.poly([(-1.32, 0.26), (-1.08, 0.26), (-1.12, 0.02), (-1.28, 0.02)], ORANGE)
    for dx, dy, rx in ((-0.2, 0.52, 0.07), (-0.1, 0.62, 0.08), (0.0, 0.5, 0.07)):
        c.ellipse(-1.2 + dx * 0.8 + 0.08, 0.26 + (dy - 0.26) * 0.9, rx, 0.16, "#4CCB6A")
    c.rect(-1.36, 0.24, -1.04, 0.3, ORANGE_S, r=0.03)
    save("gym_background", c)

def wall_and_floor(c, x0, x1, bottom, top):
    c.rect(x0, FLOOR_Y, x1, top, "#EAF2FF", r=0, stroke=None)
    c.rect(x0, FLOOR_Y, x1, FLOOR_Y + 0.45, "#D3E3FA", r=0, stroke=None)
    c.rect(x0, FLOOR_Y + 0.45, x1, FLOOR_Y + 0.49, "#FFFFFF", r=0, stroke=None)
    c.rect(x0, BUNTING_Y, x1, BUNTING_Y + 0.09, "#D3E3FA", r=0, stroke=None)
    c.rect(x0, bottom, x1, FLOOR_Y, "#C7D3E6", r=0, stroke=None)
    y, gap = FLOOR_Y - 0.06, 0.09
    while y > bottom:
        c.line(x0, y, x1, y, "#AEBFD8", 4)
        gap *= 1.45
        y -= gap
    c.rect(x0, FLOOR_Y - 0.02, x1, FLOOR_Y + 0.02, "#AEBFD8", r=0, stroke=None)

def backdrop_extension():
    top, bottom = CAM_Y + HH, CAM_Y - HH
    w = Canvas(WING_W, 2 * HH, 0, CAM_Y)
    wall_and_floor(w, -WING_W / 2, WING_W / 2, bottom, top)
    save("gym_wing", w)
    low = Canvas(2 * (HW + WING_W), LOW_H, 0, bottom - LOW_H / 2)
    low.rect(-(HW + WING_W), bottom - LOW_H, HW + WING_W, bottom, "#C7D3E6", r=0, stroke=None)
    save("gym_floor_low", low)

def machine_templates():
    m = {}
    m["TreadmillMachine"] = node("TreadmillMachine", children=[sprite("Back", "treadmill_back", -40, (0, 0.7)),
                                                               sprite("Deck", "treadmill_deck", -25, (0, 0.0))])
    m["ThinWaistMachine"] = node("ThinWaistMachine", children=[sprite("Back", "thinwaist_back", -40, (0, 0.72)),
                                                               sprite("Disc", "thinwaist_disc", -25, (0, -0.03))])
    walk = {"clips": [{"name": "walk", "length": 0.9, "loop": True, "tracks": [
        {"path": "PedalL", "property": "localPosition.y", "interpolation": "smooth",
         "keys": [[0, -0.03], [0.225, 0.05], [0.45, -0.03], [0.9, -0.03]]},
        {"path": "PedalR", "property": "localPosition.y", "interpolation": "smooth",
         "keys": [[0, -0.03], [0.45, -0.03], [0.675, 0.05], [0.9, -0.03]]}]}],
        "states": [{"name": "walk", "clip": "walk"}], "defaultState": "walk"}
    m["StepperMachine"] = node("StepperMachine", children=[
        sprite("Base", "stepper_base", -27, (0, -0.03)),
        node("walkJi", (0, 0), [sprite("PedalL", "stepper_pedal", -25, (0.13, -0.03)),
                                sprite("PedalR", "stepper_pedal", -25, (-0.13, -0.03))],
             comps=[{"type": "Animator", "controller": walk, "keepAnimatorStateOnDisable": True}])])
    for name, t in m.items():
        write(f"{ROOT}/Prefab/Machine/{name}.json", compact(t) + "\n")
    gym = node("Gym", children=[
        node("Main Camera", (0, CAM_Y), comps=[{"type": "Camera", "orthographic": True, "orthographicSize": CAM_SIZE,
                                               "backgroundColor": "EAF2FFFF"},
                                              {"type": "Camera3DScale", "designWidth": 1080, "designHeight": 1920,
                                               "initOrthographicSize": CAM_SIZE, "isOrthographic": True}]),
        sprite("Background", "gym_background", -100, (0, CAM_Y)),
        sprite("WingLeft", "gym_wing", -101, (-HW - WING_W / 2, CAM_Y)),
        sprite("WingRight", "gym_wing", -101, (HW + WING_W / 2, CAM_Y)),
        sprite("FloorLow", "gym_floor_low", -101, (0, CAM_Y - HH - LOW_H / 2))])
    gym["children"][0]["transform"]["localPosition"][2] = -10
    write(f"{ROOT}/Prefab/Scene/Gym.json", compact(gym) + "\n")

def write_machines():
    treadmill(); thin_waist(); stepper(); props(); background(); backdrop_extension(); machine_templates()
