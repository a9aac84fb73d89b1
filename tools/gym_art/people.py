# Person figures: body-part sprites, the shared animator controller and one template per person.
import json, os, re
from svg import *

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
ATLAS = ROOT + "/Atlas/Gym"

def sp(d, k=0.75):
    """Scale every number of a path written at 500 px/unit to 375 px/unit."""
    return re.sub(r"-?\d+(\.\d+)?", lambda m: f"{float(m.group(0))*k:g}", d)

PEOPLE = {
    "Mia": dict(skin="#F9D3B4", skinS="#E8B48F", hair="#B5483B", shirt="#FF5A5F", shirtS="#D63A47",
                shorts="#5B6785", shoe="#FFFFFF", sole="#2EC4B6", style="pony"),
    "Leo": dict(skin="#E7AE84", skinS="#C98C63", hair="#4A3024", shirt="#3D8BFF", shirtS="#2F6FD6",
                shorts="#2E3A59", shoe="#FF9F1C", sole="#FFFFFF", style="short"),
    "Ava": dict(skin="#C68652", skinS="#A66A3B", hair="#F2C94C", shirt="#2EC4B6", shirtS="#1F9A8F",
                shorts="#9B5DE5", shoe="#FF5A5F", sole="#FFFFFF", style="bun"),
    "Zoe": dict(skin="#8D5A3B", skinS="#6B4229", hair="#23232B", shirt="#9B5DE5", shirtS="#7440B8",
                shorts="#2EC4B6", shoe="#FFC629", sole="#FFFFFF", style="puffs"),
}
PINK = "#FF7EB6"

# --- sizes (world units) ---
HIP_Y = 0.82
THIGH_X_SLIM, THIGH_X_HEAVY = 0.085, 0.115
THIGH_LEN, CALF_LEN = 0.38, 0.36
SPINE_Y, SPINE1_Y, NECK_Y = 0.04, 0.22, 0.22
UA_X_SLIM, UA_X_HEAVY = 0.15, 0.18
CLAV_X = 0.03
UA_LEN, FA_LEN = 0.27, 0.24
ARM_W, FOREARM_W, THIGH_W, CALF_W = 32, 29, 46, 38   # px, slim widths

def head_svg(c):
    body = [f'<g transform="translate(120,120)">',
            f'<rect x="-16" y="30" width="32" height="48" rx="10" {st(c["skin"])}/>',
            f'<circle cx="-58" cy="8" r="12" {st(c["skin"])}/>',
            f'<circle cx="58" cy="8" r="12" {st(c["skin"])}/>',
            f'<circle cx="0" cy="0" r="60" {st(c["skin"])}/>',
            f'<ellipse cx="-21" cy="6" rx="7" ry="9" fill="{INK}"/>',
            f'<ellipse cx="21" cy="6" rx="7" ry="9" fill="{INK}"/>',
            '<circle cx="-23" cy="2" r="2.5" fill="#FFFFFF"/>',
            '<circle cx="19" cy="2" r="2.5" fill="#FFFFFF"/>',
            f'<path d="M -30 -12 Q -21 -18 -12 -12" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>',
            f'<path d="M 12 -12 Q 21 -18 30 -12" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>',
            f'<ellipse cx="-37" cy="24" rx="10" ry="6" fill="{PINK}" opacity="0.6"/>',
            f'<ellipse cx="37" cy="24" rx="10" ry="6" fill="{PINK}" opacity="0.6"/>',
            f'<path d="M -15 26 Q 0 40 15 26" fill="none" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>',
            '</g>']
    return svg(240, 240, body)

HAIR_FRONT = {
    "pony": "M -62 8 C -66 -50 -30 -72 0 -72 C 30 -72 66 -50 62 8 C 56 -10 50 -22 36 -26 C 22 -16 8 -30 -4 -22 C -16 -32 -38 -20 -52 -22 C -58 -14 -61 -4 -62 8 Z",
    "bun": "M -62 6 C -66 -50 -30 -72 0 -72 C 30 -72 66 -50 62 6 C 58 -16 46 -30 20 -30 C 8 -30 2 -24 0 -20 C -2 -24 -8 -30 -20 -30 C -46 -30 -58 -16 -62 6 Z",
    "short": "M -62 0 C -64 -52 -28 -70 0 -70 C 30 -70 64 -52 62 0 C 58 -20 52 -30 40 -34 L 28 -26 L 18 -36 L 4 -28 L -10 -38 L -22 -28 L -36 -36 C -50 -30 -58 -18 -62 0 Z",
    "puffs": "M -60 -4 C -62 -52 -30 -68 0 -68 C 30 -68 62 -52 60 -4 C 52 -30 30 -40 0 -40 C -30 -40 -52 -30 -60 -4 Z",
}

def hair_front_svg(c):
    return svg(240, 240, ['<g transform="translate(120,120)">', f'<path d="{HAIR_FRONT[c["style"]]}" {st(c["hair"])}/>',
                          '</g>'])

def hair_back_svg(c):
    h = st(c["hair"])
    items = []
    style = c["style"]
    if style == "pony":
        items += [f'<path d="M 40 -60 C 70 -90 104 -70 98 -30 C 94 0 84 30 70 44 C 74 10 66 -20 44 -34 Z" {h}/>',
                  f'<circle cx="0" cy="-2" r="66" {h}/>',
                  f'<circle cx="44" cy="-50" r="9" fill="#FF5A5F" stroke="{INK}" stroke-width="4"/>']
    elif style == "bun":
        items += [f'<circle cx="0" cy="-74" r="30" {h}/>', f'<circle cx="0" cy="-2" r="66" {h}/>']
    elif style == "puffs":
        items += [f'<circle cx="-60" cy="-50" r="34" {h}/>', f'<circle cx="60" cy="-50" r="34" {h}/>',
                  f'<circle cx="0" cy="-6" r="64" {h}/>']
    else:
        items += [f'<circle cx="0" cy="-8" r="63" {h}/>']
    return svg(240, 240, ['<g transform="translate(120,120)">'] + items + ['</g>'])

# Torso canvases 248 x 225, centre (124, 112); shapes written at 500 px/unit around the centre.
TORSO = {
    "heavy": dict(
        skin="M -112 -110 Q -112 -135 -85 -135 L 85 -135 Q 112 -135 112 -110 L 112 -60 L -112 -60 Z",
        shirt="M -62 -135 L -36 -135 Q 0 -88 36 -135 L 62 -135 Q 70 -96 112 -76 C 150 -24 160 62 126 135 L -126 135 C -160 62 -150 -24 -112 -76 Q -70 -96 -62 -135 Z",
        extra="M -60 76 Q 0 104 60 76"),
    "slim": dict(
        skin="M -100 -106 Q -100 -135 -75 -135 L 75 -135 Q 100 -135 100 -106 L 100 -60 L -100 -60 Z",
        shirt="M -55 -135 L -32 -135 Q 0 -92 32 -135 L 55 -135 Q 62 -98 100 -80 C 104 -24 72 16 74 58 C 78 96 90 120 92 135 L -92 135 C -90 120 -78 96 -74 58 C -72 16 -104 -24 -100 -80 Q -62 -98 -55 -135 Z",
        extra="M -40 -20 Q 0 -6 40 -20"),
}

def torso_svg(c, kind):
    t = TORSO[kind]
    body = ['<g transform="translate(124,112)">',
            f'<path d="{sp(t["skin"])}" {st(c["skin"])}/>',
            f'<path d="{sp(t["shirt"])}" {st(c["shirt"])}/>',
            f'<path d="{sp(t["extra"])}" fill="none" stroke="{c["shirtS"]}" stroke-width="6" stroke-linecap="round"/>',
            '</g>']
    return svg(248, 225, body)

def shorts_svg(c):
    d = "M -98 -52 Q -98 -58 -90 -58 L 90 -58 Q 98 -58 98 -52 L 104 40 Q 104 48 96 49 L 14 56 Q 6 57 4 48 L 0 26 L -4 48 Q -6 57 -14 56 L -96 49 Q -104 48 -104 40 Z"
    return svg(168, 100, ['<g transform="translate(84,46)">', f'<path d="{sp(d)}" {st(c["shorts"])}/>',
                          f'<path d="{sp("M -96 -34 L 96 -34")}" stroke="{INK}" stroke-width="4" stroke-linecap="round" opacity="0.35"/>',
                          '</g>'])

def hand_svg(c):
    return svg(50, 50, [f'<circle cx="25" cy="25" r="18" {st(c["skin"])}/>'])

def shoe_svg(c):
    body = [f'<path d="M 8 40 C 6 18 18 10 34 10 C 54 10 66 22 70 34 L 70 40 Q 70 46 64 46 L 14 46 Q 8 46 8 40 Z" {st(c["shoe"])}/>',
            f'<rect x="9" y="37" width="60" height="7" rx="3.5" fill="{c["sole"]}"/>']
    return svg(78, 54, body)

def write_person_sprites(name, c):
    write(f"{ATLAS}/{name}_head.svg", head_svg(c))
    write(f"{ATLAS}/{name}_hair.svg", hair_front_svg(c))
    write(f"{ATLAS}/{name}_hair_back.svg", hair_back_svg(c))
    write(f"{ATLAS}/{name}_torso_heavy.svg", torso_svg(c, "heavy"))
    write(f"{ATLAS}/{name}_torso_slim.svg", torso_svg(c, "slim"))
    write(f"{ATLAS}/{name}_shorts.svg", shorts_svg(c))
    write(f"{ATLAS}/{name}_upper_arm.svg", capsule(ARM_W, px(UA_LEN) + ARM_W * 0.6, c["skin"], c["skinS"]))
    write(f"{ATLAS}/{name}_forearm.svg", capsule(FOREARM_W, px(FA_LEN) + FOREARM_W * 0.4, c["skin"], c["skinS"]))
    write(f"{ATLAS}/{name}_thigh.svg", capsule(THIGH_W, px(THIGH_LEN) + THIGH_W * 0.5, c["skin"], c["skinS"]))
    write(f"{ATLAS}/{name}_calf.svg", capsule(CALF_W, px(CALF_LEN) + CALF_W * 0.4, c["skin"], c["skinS"]))
    write(f"{ATLAS}/{name}_hand.svg", hand_svg(c))
    write(f"{ATLAS}/{name}_shoe.svg", shoe_svg(c))

# ---------------- bones, paths ----------------
B = "Bip001"
P = B + "/Bip001 Pelvis"
SPN = P + "/Bip001 Spine"
SP1 = SPN + "/Bip001 Spine1"
NK = SP1 + "/Bip001 Neck"
HD = NK + "/Bip001 Head"
def arm(side):
    c = f"{NK}/Bip001 {side} Clavicle"
    ua = f"{c}/Bip001 {side} UpperArm"
    fa = f"{ua}/Bip001 {side} Forearm"
    return c, ua, fa, f"{fa}/Bip001 {side} Hand"
def leg(side):
    t = f"{P}/Bip001 {side} Thigh"
    c = f"{t}/Bip001 {side} Calf"
    return t, c, f"{c}/Bip001 {side} Foot"
LCL, LUA, LFA, LHA = arm("L")
RCL, RUA, RFA, RHA = arm("R")
LTH, LCA, LFO = leg("L")
RTH, RCA, RFO = leg("R")

PPU = 375

def node(name, pos=(0, 0), children=(), comps=None, active=True, rot=None, scale=None):
    e = {"name": name}
    if not active:
        e["active"] = False
    t = {"localPosition": [round(pos[0], 4), round(pos[1], 4), 0]}
    if rot is not None:
        t["localRotation"] = rot
    if scale is not None:
        t["localScale"] = list(scale)
    e["transform"] = t
    if comps:
        e["components"] = comps
    if children:
        e["children"] = list(children)
    return e

def sprite(name, spr, order, pos=(0, 0), flip=False, scale=None, active=True):
    c = {"type": "SpriteRenderer", "sprite": "Gym/" + spr, "sortingOrder": order, "pixelsPerUnit": PPU}
    if flip:
        c["flipX"] = True
    return node(name, pos, comps=[c], scale=scale, active=active)

# The wall pulley's bar, high and pulled down, and where its cables run into the housing: the whole
# machine stays below 2 units, under the day and weight panels.
BAR_TOP, BAR_LOW, PULLEY_TOP = 1.78, 1.49, 1.885

# Draw order of a figure, back to front (the machines sit at -40..-25, the sweat at 0).
O_HAIRBACK, O_LEG, O_SHOE, O_SHORTS, O_TORSO, O_BAR, O_HEAD, O_HAIR, O_UA, O_FA, O_HAND, O_PROP = (
    -21, -20, -19, -18, -17, -16, -15, -14, -13, -12, -11, -10)

def arm_tree(n, side, sign):
    hand_children = [sprite("Fist", f"{n}_hand", O_HAND, (0, -0.03)),
                     sprite("yaling", "dumbbell", O_PROP, (0, -0.03), active=False)]
    hand = node(f"Bip001 {side} Hand", (0, -FA_LEN), hand_children)
    fa = node(f"Bip001 {side} Forearm", (0, -UA_LEN),
              [sprite("Limb", f"{n}_forearm", O_FA, (0, -FA_LEN / 2)), hand])
    ua = node(f"Bip001 {side} UpperArm", (sign * UA_X_HEAVY, 0), [sprite("Limb", f"{n}_upper_arm", O_UA, (0, -UA_LEN / 2)), fa],
              rot=sign * 6)
    return node(f"Bip001 {side} Clavicle", (sign * CLAV_X, -0.03), [ua])

def leg_tree(n, side, sign):
    foot = node(f"Bip001 {side} Foot", (0, -CALF_LEN), [sprite("Shoe", f"{n}_shoe", O_SHOE, (sign * 0.03, -0.035), flip=sign < 0)])
    calf = node(f"Bip001 {side} Calf", (0, -THIGH_LEN), [sprite("Limb", f"{n}_calf", O_LEG, (0, -CALF_LEN / 2)), foot])
    return node(f"Bip001 {side} Thigh", (sign * THIGH_X_HEAVY, -0.02), [sprite("Limb", f"{n}_thigh", O_LEG, (0, -THIGH_LEN / 2)), calf])

def person_template(n):
    head = node("Bip001 Head", (0, 0.02), [sprite("HairBack", f"{n}_hair_back", O_HAIRBACK, (0, 0.15)),
                                            sprite("Head", f"{n}_head", O_HEAD, (0, 0.15)),
                                            sprite("Hair", f"{n}_hair", O_HAIR, (0, 0.15))])
    neck = node("Bip001 Neck", (0, NECK_Y), [head, arm_tree(n, "L", 1), arm_tree(n, "R", -1)])
    spine = node("Bip001 Spine", (0, SPINE_Y), [
        sprite("Torso Heavy", f"{n}_torso_heavy", O_TORSO, (0, 0.2)),
        sprite("Torso Slim", f"{n}_torso_slim", O_TORSO, (0, 0.2)),
        node("Bip001 Spine1", (0, SPINE1_Y), [neck])])
    pelvis = node("Bip001 Pelvis", (0, 0), [sprite("Hips", f"{n}_shorts", O_SHORTS, (0, -0.04)),
                                            leg_tree(n, "L", 1), leg_tree(n, "R", -1), spine])
    rope = node("rope", (0, 0.84), [sprite("Arc", "rope", O_PROP, (0, 0.45))], active=False)
    # The cables hang from the housing: their node is scaled along y so they always end there.
    cables = node("Cables", (0, 0), [sprite("Lines", "pulley_cables", O_HAIRBACK - 2, (0, 0.5))],
                  scale=(1, PULLEY_TOP - BAR_TOP, 1))
    bar = node("Bar", (0, BAR_TOP), [cables, sprite("Handle", "pulley_bar", O_BAR, (0, 0))])
    laliqi = node("laliqi", (0, 0), [sprite("Frame", "pulley_frame", -40, (0, 0.99)), bar,
                                      sprite("Housing", "pulley_housing", O_HAIRBACK - 1, (0, 1.92))], active=False)
    tpose = node("TposeFat", (0, 0), [sprite("Shadow", "shadow", -26, (0, 0.0)),
                                      node(B, (0, HIP_Y), [pelvis]), rope, laliqi],
                 comps=[{"type": "Animator", "controller": "Prefab/People/PersonController",
                         "keepAnimatorStateOnDisable": True}])
    sweat = node("Particle System", (0, 1.5), comps=[{
        "type": "ParticleSystem", "playOnAwake": False, "looping": True, "duration": 1,
        "rateOverTime": 2.5, "startLifetime": [0.6, 0.9], "startSpeed": [0.5, 0.8], "startSize": [0.05, 0.07],
        "angle": 90, "spread": 110, "radius": 0.12, "gravity": [0, -3.5], "maxParticles": 12,
        "sizeOverLife": [1, 0.7], "colorOverLife": ["FFFFFFFF", "FFFFFF00"], "sprite": "Gym/sweat"}])
    return {"name": f"Person{n}", "transform": {"localPosition": [0, 0, 0]},
            "children": [tpose, node("fx", (0, 0), [sweat])]}

# ---------------- animation ----------------
R, PY, PX, SY, SX, A = "localRotation", "localPosition.y", "localPosition.x", "localScale.y", "localScale.x", "alpha"
# What every exercise state writes, so that switching states never leaves a limb where another left it.
REST = {
    (B, PY): HIP_Y, (B, R): 0, (P, R): 0, (SPN, R): 0, (SP1, R): 0, (HD, R): 0,
    (LUA, R): 6, (RUA, R): -6, (LFA, R): 0, (RFA, R): 0, (LHA, R): 0, (RHA, R): 0,
    (LTH, R): 0, (RTH, R): 0, (LCA, R): 0, (RCA, R): 0, (LFO, R): 0, (RFO, R): 0,
    (LTH, PY): -0.02, (RTH, PY): -0.02,
    ("rope", PY): 0.84, ("rope", SY): 1, ("laliqi/Bar", PY): BAR_TOP,
    ("laliqi/Bar/Cables", SY): PULLEY_TOP - BAR_TOP,
}

def wave(period, values, times=None):
    """Keys through `values`, evenly over the period, closing the loop on the first value."""
    n = len(values)
    times = times or [period * i / n for i in range(n)]
    keys = [[round(t, 4), v] for t, v in zip(times, values)]
    keys.append([period, values[0]])
    return keys

def mirror(keys):
    return [[t, -v] for t, v in keys]

def clip(name, length, tracks, interp="smooth"):
    out = []
    for (path, prop), rest in REST.items():
        keys = tracks.get((path, prop))
        if keys is None:
            keys = [[0, rest], [length, rest]]
        out.append({"path": path, "property": prop, "interpolation": tracks.get(("interp", path, prop), interp),
                    "keys": keys})
    for key in tracks:
        if key[0] != "interp" and key not in REST:
            raise SystemExit(f"{name}: {key} has no rest value")
    return {"name": name, "length": length, "loop": True, "tracks": out}

def both(tracks, left, right, keys):
    tracks[left] = keys
    tracks[right] = mirror(keys)

def idle():
    t = {(B, PY): wave(2.0, [HIP_Y, HIP_Y - 0.006]), (HD, R): wave(2.0, [0, 2])}
    both(t, (LUA, R), (RUA, R), wave(2.0, [6, 9]))
    return clip("idle", 2.0, t)

def warm_up():
    # Windmill arm circles with a small knee bounce on every quarter turn.
    L = 1.2
    t = {(B, PY): wave(L, [HIP_Y, HIP_Y - 0.03, HIP_Y, HIP_Y - 0.03]), (HD, R): wave(L, [0, 3, 0, -3]),
         ("interp", LUA, R): "linear", ("interp", RUA, R): "linear"}
    arc = [[0, 0], [0.3, 90], [0.6, 180], [0.9, 270], [1.2, 360]]
    both(t, (LUA, R), (RUA, R), arc)
    both(t, (LFA, R), (RFA, R), wave(L, [0, 10, 0, 10]))
    return clip("WarmUp", L, t)

def stepper():
    L = 0.9
    up, down = 0.06, -0.02
    t = {(LTH, PY): [[0, down], [0.225, up], [0.45, down], [0.9, down]],
         (RTH, PY): [[0, down], [0.45, down], [0.675, up], [0.9, down]],
         (B, PY): wave(L, [HIP_Y, HIP_Y + 0.02, HIP_Y, HIP_Y + 0.02]),
         (SP1, R): wave(L, [0, 3, 0, -3]), (HD, R): wave(L, [0, -2, 0, 2])}
    # Arms swing as in walking, against the legs.
    t[(LUA, R)] = [[0, 12], [0.225, 4], [0.45, 12], [0.675, 22], [0.9, 12]]
    t[(RUA, R)] = [[0, -12], [0.225, -22], [0.45, -12], [0.675, -4], [0.9, -12]]
    both(t, (LFA, R), (RFA, R), [[0, -20], [0.9, -20]])
    return clip("Stepper", L, t)

def dumbbell():
    L = 1.6
    t = {(LFA, R): [[0, 0], [0.4, -145], [0.8, 0], [1.6, 0]],
         (RFA, R): [[0, 0], [0.8, 0], [1.2, 145], [1.6, 0]],
         (LHA, R): [[0, 0], [0.4, 145], [0.8, 0], [1.6, 0]],
         (RHA, R): [[0, 0], [0.8, 0], [1.2, -145], [1.6, 0]],
         (LUA, R): [[0, 10], [0.4, 16], [0.8, 10], [1.6, 10]],
         (RUA, R): [[0, -10], [0.8, -10], [1.2, -16], [1.6, -10]],
         (SP1, R): [[0, 0], [0.4, -2], [0.8, 0], [1.2, 2], [1.6, 0]],
         (B, PY): wave(L, [HIP_Y, HIP_Y - 0.008])}
    return clip("Dumbbell", L, t)

def thin_waist():
    L = 1.2
    hips = wave(L, [0, 12, 0, -12])
    t = {(P, R): hips, (SPN, R): mirror(hips), (LTH, R): [[k[0], -k[1] * 0.6] for k in hips],
         (RTH, R): [[k[0], -k[1] * 0.6] for k in hips], (HD, R): wave(L, [0, -3, 0, 3])}
    both(t, (LUA, R), (RUA, R), [[0, 30], [L, 30]])
    both(t, (LFA, R), (RFA, R), [[0, 120], [L, 120]])
    return clip("ThinWaist", L, t)

def wall_pulley():
    L = 1.4
    t = {("laliqi/Bar", PY): [[0, BAR_TOP], [0.7, BAR_LOW], [1.4, BAR_TOP]],
         ("laliqi/Bar/Cables", SY): [[0, PULLEY_TOP - BAR_TOP], [0.7, PULLEY_TOP - BAR_LOW], [1.4, PULLEY_TOP - BAR_TOP]],
         (B, PY): [[0, HIP_Y], [0.7, HIP_Y - 0.02], [1.4, HIP_Y]], (HD, R): [[0, 0], [0.7, 0], [1.4, 0]]}
    both(t, (LUA, R), (RUA, R), [[0, 160], [0.7, 80], [1.4, 160]])
    both(t, (LFA, R), (RFA, R), [[0, 0], [0.7, 90], [1.4, 0]])
    return clip("WallPulley", L, t)

def treadmill():
    L = 0.66
    h = L / 4
    up, down = 0.06, -0.02
    t = {(LTH, PY): [[0, down], [h, up], [2 * h, down], [L, down]],
         (RTH, PY): [[0, down], [2 * h, down], [3 * h, up], [L, down]],
         (LCA, R): [[0, 0], [h, -8], [2 * h, 0], [L, 0]],
         (RCA, R): [[0, 0], [2 * h, 0], [3 * h, 8], [L, 0]],
         (B, PY): wave(L, [HIP_Y, HIP_Y + 0.03, HIP_Y, HIP_Y + 0.03]),
         (SP1, R): wave(L, [0, 3, 0, -3]), (HD, R): wave(L, [0, -2, 0, 2])}
    # Bent arms pumping against the legs.
    t[(LUA, R)] = [[0, 18], [h, 8], [2 * h, 18], [3 * h, 32], [L, 18]]
    t[(RUA, R)] = [[0, -18], [h, -32], [2 * h, -18], [3 * h, -8], [L, -18]]
    t[(LFA, R)] = [[0, -45], [h, -25], [2 * h, -45], [3 * h, -70], [L, -45]]
    t[(RFA, R)] = [[0, 45], [h, 70], [2 * h, 45], [3 * h, 25], [L, 45]]
    return clip("Treadmill", L, t)

def jump_rope():
    L = 0.6
    hop = 0.08
    t = {(B, PY): [[0, HIP_Y], [0.3, HIP_Y + hop], [L, HIP_Y]],
         ("rope", PY): [[0, 0.84], [0.3, 0.84 + hop], [L, 0.84]],
         ("rope", SY): [[0, 1], [0.3, -1], [L, 1]],
         (LCA, R): [[0, 0], [0.3, 10], [L, 0]], (RCA, R): [[0, 0], [0.3, -10], [L, 0]],
         (LTH, R): [[0, 0], [0.3, -4], [L, 0]], (RTH, R): [[0, 0], [0.3, 4], [L, 0]]}
    both(t, (LUA, R), (RUA, R), [[0, 28], [L, 28]])
    both(t, (LFA, R), (RFA, R), [[0, 18], [0.3, 26], [L, 18]])
    return clip("JumpRope", L, t)

def squat():
    L = 1.6
    low = 0.57
    t = {(B, PY): [[0, HIP_Y], [0.8, low], [L, HIP_Y]], (HD, R): [[0, 0], [L, 0]]}
    both(t, (LTH, R), (RTH, R), [[0, 0], [0.8, 60], [L, 0]])
    both(t, (LCA, R), (RCA, R), [[0, 0], [0.8, -95], [L, 0]])
    both(t, (LFO, R), (RFO, R), [[0, 0], [0.8, 35], [L, 0]])
    both(t, (LUA, R), (RUA, R), [[0, 6], [0.8, 82], [L, 6]])
    both(t, (LFA, R), (RFA, R), [[0, 0], [0.8, 8], [L, 0]])
    return clip("Squat", L, t)

def yoga():
    L = 3.0
    t = {(LTH, R): [[0, 75], [L, 75]], (LCA, R): [[0, -155], [L, -155]], (LFO, R): [[0, 60], [L, 60]],
         (B, R): wave(L, [0, 1.5, 0, -1.5]), (HD, R): wave(L, [0, 2])}
    both(t, (LUA, R), (RUA, R), wave(L, [165, 168]))
    both(t, (LFA, R), (RFA, R), wave(L, [62, 58]))
    return clip("Yoga", L, t)

# Body shape along "Blend": heavy at 0, slim at 1; limbs and shoulders narrow all the way, the torso
# changes its outline half way.
SHAPE_PATHS = {
    "th": SPN + "/Torso Heavy", "ts": SPN + "/Torso Slim", "hips": P + "/Hips",
}
def shape(name, heavy_a, heavy_sx, slim_a, slim_sx, w):
    """w: 0 heavy .. 1 slim for the limbs and bones."""
    lerp = lambda a, b: round(a + (b - a) * w, 4)
    tr = []
    def k(path, prop, v):
        tr.append({"path": path, "property": prop, "interpolation": "linear", "keys": [[0, v], [1, v]]})
    k(SHAPE_PATHS["th"], A, heavy_a)
    k(SHAPE_PATHS["th"], SX, heavy_sx)
    k(SHAPE_PATHS["ts"], A, slim_a)
    k(SHAPE_PATHS["ts"], SX, slim_sx)
    k(SHAPE_PATHS["hips"], SX, lerp(1.0, 0.78))
    k(HD, SX, lerp(1.07, 1.0))
    for side, sign in (("L", 1), ("R", -1)):
        c, ua, fa, _ = arm(side)
        t, ca, _ = leg(side)
        k(ua, PX, round(sign * lerp(UA_X_HEAVY, UA_X_SLIM), 4))
        k(t, PX, round(sign * lerp(THIGH_X_HEAVY, THIGH_X_SLIM), 4))
        k(ua + "/Limb", SX, lerp(1.35, 1.0))
        k(fa + "/Limb", SX, lerp(1.25, 1.0))
        k(t + "/Limb", SX, lerp(1.35, 1.0))
        k(ca + "/Limb", SX, lerp(1.25, 1.0))
    return {"name": name, "length": 1, "loop": True, "tracks": tr}

def controller():
    exercises = [warm_up(), stepper(), dumbbell(), thin_waist(), wall_pulley(), treadmill(), jump_rope(), squat(), yoga()]
    clips = [idle()] + exercises
    # One torso at a time: two outlined shapes of different widths crossfading always show both
    # outlines. Half way the heavy one gives way to the slim one at once, both the same width then.
    shapes = [shape("Body0", 1, 1.0, 0, 1.25, 0.0), shape("Body50Heavy", 1, 0.86, 0, 1.12, 0.5),
              shape("Body50Slim", 0, 0.86, 1, 1.12, 0.5), shape("Body100", 0, 0.8, 1, 1.0, 1.0)]
    states = [{"name": c["name"], "clip": c["name"]} for c in clips]
    return {"parameters": {"Blend": 0},
            "clips": clips + shapes,
            "layers": [{"name": "Base", "defaultState": "idle", "states": states},
                       {"name": "Body", "defaultState": "Shape", "states": [{"name": "Shape", "blend": {
                           "parameter": "Blend", "motions": [{"clip": "Body0", "threshold": 0},
                                                             {"clip": "Body50Heavy", "threshold": 0.5},
                                                             {"clip": "Body50Slim", "threshold": 0.5},
                                                             {"clip": "Body100", "threshold": 1}]}}]}]}

def compact(obj):
    return json.dumps(obj, indent=1, separators=(",", ": "))

def write_people():
    for n, c in PEOPLE.items():
        write_person_sprites(n, c)
        write(f"{ROOT}/Prefab/People/Person{n}.json", compact(person_template(n)) + "\n")
    write(f"{ROOT}/Prefab/People/PersonController.txt", compact(controller()) + "\n")
