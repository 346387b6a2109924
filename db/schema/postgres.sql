-- The library database as the circulation and cataloguing programs read it, for PostgreSQL.
-- Text columns hold Unicode text; dates are text beginning with yyyy-mm-dd.
-- The loader fills in the declared size of the marc_data record columns: 2000 for records
-- stored as narrow (GBK-counted) pieces, 4000 for wide (Unicode) pieces.

-- Readers, their cards and their loans

CREATE TABLE reader (
    cert_id        VARCHAR(20)  NOT NULL PRIMARY KEY,
    redr_type_code VARCHAR(2)   NOT NULL,
    redr_flag      VARCHAR(1)   NOT NULL,
    code02         VARCHAR(30),
    name           VARCHAR(40)  NOT NULL,
    sex            VARCHAR(2),
    birthday       VARCHAR(10),
    dept           VARCHAR(100),
    occupation     VARCHAR(40),
    duty           VARCHAR(40),
    education      VARCHAR(20),
    address        VARCHAR(200),
    tele           VARCHAR(40),
    postcode       VARCHAR(10),
    email          VARCHAR(100),
    remark         VARCHAR(200),
    redr_reg_day   VARCHAR(19),
    redr_del_day   VARCHAR(19),
    deposit        NUMERIC(10, 2)
);
CREATE INDEX reader_type_idx ON reader (redr_type_code);

CREATE TABLE reader_cert (
    cert_id      VARCHAR(20) NOT NULL,
    redr_cert_id VARCHAR(30) NOT NULL,
    bgn_date     VARCHAR(19),
    end_date     VARCHAR(19),
    cert_flag    VARCHAR(1)
);
CREATE INDEX reader_cert_idx ON reader_cert (cert_id);

CREATE TABLE item (
    prop_no     VARCHAR(20) NOT NULL PRIMARY KEY,
    marc_rec_no VARCHAR(20),
    year        VARCHAR(10),
    call_no     VARCHAR(60)
);
CREATE INDEX item_marc_idx ON item (marc_rec_no);

CREATE TABLE lend_lst (
    prop_no       VARCHAR(20) NOT NULL PRIMARY KEY,
    cert_id       VARCHAR(20) NOT NULL,
    location_f    VARCHAR(10),
    resp_wkr      VARCHAR(10),
    lend_date     VARCHAR(19),
    norm_ret_date VARCHAR(19)
);
CREATE INDEX lend_lst_cert_idx ON lend_lst (cert_id);

CREATE TABLE lend_hist (
    prop_no_f  VARCHAR(20) NOT NULL,
    cert_id_f  VARCHAR(20) NOT NULL,
    location_f VARCHAR(10),
    resp_wkr   VARCHAR(10),
    lend_date  VARCHAR(19),
    ret_wkr    VARCHAR(10),
    ret_date   VARCHAR(19),
    excd_days  NUMERIC(6)
);
CREATE INDEX lend_hist_cert_idx ON lend_hist (cert_id_f);

-- Catalogue records: a header row in marc, the ISO 2709 text in pieces in marc_data

CREATE TABLE marc (
    marc_rec_no   VARCHAR(20) NOT NULL PRIMARY KEY,
    marc_type     VARCHAR(1)  NOT NULL,
    doc_type_code VARCHAR(2),
    lang_code     VARCHAR(3),
    country_code  VARCHAR(2),
    marc_use_flag VARCHAR(1),
    cata_oper     VARCHAR(10),
    cata_date     VARCHAR(19),
    title         VARCHAR(200),
    isbn          VARCHAR(20),
    upt_oper      VARCHAR(10),
    upt_date      VARCHAR(19)
);

CREATE TABLE marc_data (
    marc_rec_no VARCHAR(20) NOT NULL,
    data_serial NUMERIC(4)  NOT NULL,
    marc01      VARCHAR(@MARC_WIDTH@),
    marc02      VARCHAR(@MARC_WIDTH@),
    marc03      VARCHAR(@MARC_WIDTH@),
    PRIMARY KEY (marc_rec_no, data_serial)
);

CREATE TABLE marc_idx (
    marc_rec_no   VARCHAR(20) NOT NULL,
    marc_idx_grp  VARCHAR(2)  NOT NULL,
    marc_idx_cont VARCHAR(60) NOT NULL
);
CREATE INDEX marc_idx_cont_idx ON marc_idx (marc_idx_grp, marc_idx_cont);

CREATE TABLE max_class_serial (
    class_no      VARCHAR(40) NOT NULL PRIMARY KEY,
    max_serial    NUMERIC(8)  NOT NULL,
    doc_type_code VARCHAR(2),
    location      VARCHAR(10),
    upt_date      VARCHAR(19),
    resp_wkr      VARCHAR(10)
);

CREATE TABLE marc_idx_para (
    marc_type_id      NUMERIC(1)   NOT NULL,
    use_type          NUMERIC(1)   NOT NULL,
    marc_idx_grp      VARCHAR(2)   NOT NULL,
    marc_idx_grp_name VARCHAR(40),
    stopword_flag     NUMERIC(1),
    marc_field        VARCHAR(200),
    PRIMARY KEY (marc_type_id, use_type, marc_idx_grp)
);

CREATE TABLE stopword (
    stopword_type NUMERIC(2)    NOT NULL PRIMARY KEY,
    stopword_cont VARCHAR(1000)
);

-- Message catalogue and system parameters

CREATE TABLE msg_mst (
    msg_id      VARCHAR(6)   NOT NULL PRIMARY KEY,
    msg_content VARCHAR(400)
);

CREATE TABLE sys_comm_para (
    sys_para_code  VARCHAR(2)   NOT NULL PRIMARY KEY,
    sys_para_name  VARCHAR(60),
    sys_para_value VARCHAR(200)
);

-- Circulation code tables

CREATE TABLE circ_rule (
    rule_no             VARCHAR(4)  NOT NULL PRIMARY KEY,
    rule_name           VARCHAR(40),
    time_unit           VARCHAR(1),
    norm_term           NUMERIC(4),
    limt_lend_qty       NUMERIC(4),
    max_lend_qty        NUMERIC(4),
    perg_ysno           VARCHAR(1),
    renew_ysno          VARCHAR(1),
    max_renew_times     NUMERIC(2),
    renew_bef_exp_days  NUMERIC(4),
    fst_renew_days      NUMERIC(4),
    add_renew_days      NUMERIC(4),
    preg_keep_days      NUMERIC(4),
    min_use_days        NUMERIC(4),
    use_bef_exp_days    NUMERIC(4),
    use_aft_asback_days NUMERIC(4),
    max_excd_times      NUMERIC(4),
    fst_notice          NUMERIC(4),
    snd_notice          NUMERIC(4),
    thd_notice          NUMERIC(4),
    unfine_ext_days     NUMERIC(4),
    fst_fine_days       NUMERIC(4),
    fst_fine_price      NUMERIC(8, 2),
    other_fine_price    NUMERIC(8, 2),
    tech_fee            NUMERIC(8, 2),
    serv_fee            NUMERIC(8, 2),
    fst_notice_no       VARCHAR(6),
    snd_notice_no       VARCHAR(6),
    thd_notice_no       VARCHAR(6),
    preg_notice_no      VARCHAR(6),
    keep_book_qty       NUMERIC(4),
    renew_calc_flag     VARCHAR(1),
    rule_flag           VARCHAR(1),
    reg_day             VARCHAR(19),
    upt_day             VARCHAR(19),
    resp_wkr            VARCHAR(10)
);

CREATE TABLE rule_comp (
    no               NUMERIC(6)  NOT NULL PRIMARY KEY,
    rule_no          VARCHAR(4)  NOT NULL,
    loca_code_c      VARCHAR(10),
    circ_type_code_c VARCHAR(2),
    redr_type_code_c VARCHAR(2)
);

CREATE TABLE location_lst (
    location          VARCHAR(10) NOT NULL PRIMARY KEY,
    location_name     VARCHAR(60),
    location_property VARCHAR(1),
    short_loca_name   VARCHAR(20)
);

CREATE TABLE stat_type_code (
    stat_type_code VARCHAR(2)  NOT NULL PRIMARY KEY,
    stat_type_name VARCHAR(40)
);

CREATE TABLE circ_type_code (
    circ_type_code VARCHAR(2)   NOT NULL PRIMARY KEY,
    circ_type_name VARCHAR(40),
    remark         VARCHAR(100),
    code_use_flag  VARCHAR(1)
);

CREATE TABLE circ_type_sort (
    cls_id         VARCHAR(10) NOT NULL,
    circ_type_code VARCHAR(2)  NOT NULL,
    class          VARCHAR(2),
    PRIMARY KEY (cls_id, circ_type_code)
);

CREATE TABLE classifica_code (
    cls_id        VARCHAR(10) NOT NULL PRIMARY KEY,
    cls_name      VARCHAR(60),
    code_use_flag VARCHAR(1)
);

CREATE TABLE doc_type_code (
    doc_type_code VARCHAR(2)  NOT NULL PRIMARY KEY,
    doc_type_name VARCHAR(40),
    code_use_flag VARCHAR(1)
);

CREATE TABLE carrier_code (
    carrier_code  VARCHAR(2)  NOT NULL PRIMARY KEY,
    carrier_name  VARCHAR(40),
    code_use_flag VARCHAR(1)
);

CREATE TABLE get_mode_code (
    get_mode_code VARCHAR(2)  NOT NULL PRIMARY KEY,
    get_mode_name VARCHAR(40),
    code_use_flag VARCHAR(1)
);

CREATE TABLE language_code (
    lang_code     VARCHAR(3)  NOT NULL PRIMARY KEY,
    lang_name     VARCHAR(40),
    code_use_flag VARCHAR(1)
);

CREATE TABLE country_code (
    country_code  VARCHAR(2)  NOT NULL PRIMARY KEY,
    country_name  VARCHAR(40),
    code_use_flag VARCHAR(1)
);

CREATE TABLE reader_type (
    redr_type_code      VARCHAR(2)    NOT NULL PRIMARY KEY,
    redr_type_name      VARCHAR(40),
    chk_validity_period VARCHAR(1),
    max_lend_qty        NUMERIC(4),
    max_debt_amt        NUMERIC(8, 2),
    max_preg_qty        NUMERIC(4),
    max_preg_days       NUMERIC(4),
    code_use_flag       VARCHAR(1)
);

CREATE TABLE lend_grd (
    lend_grd      VARCHAR(2)   NOT NULL PRIMARY KEY,
    remark        VARCHAR(100),
    code_use_flag VARCHAR(1)
);

CREATE TABLE violate_code (
    volt_code     VARCHAR(2)  NOT NULL PRIMARY KEY,
    volt_name     VARCHAR(40),
    code_use_flag VARCHAR(1)
);

CREATE TABLE lib_worker (
    wkr_no   VARCHAR(10) NOT NULL PRIMARY KEY,
    wkr_name VARCHAR(40)
);

CREATE TABLE close_day (
    location      VARCHAR(10) NOT NULL,
    close_bgn_day VARCHAR(10) NOT NULL,
    close_end_day VARCHAR(10),
    ext_days      NUMERIC(4),
    PRIMARY KEY (location, close_bgn_day)
);

CREATE TABLE open_time (
    location        VARCHAR(10) NOT NULL,
    week            NUMERIC(1)  NOT NULL,
    morn_open_time  VARCHAR(5),
    morn_close_time VARCHAR(5),
    aft_open_time   VARCHAR(5),
    aft_close_time  VARCHAR(5),
    PRIMARY KEY (location, week)
);
